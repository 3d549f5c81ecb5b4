/*
 * Holds the key bindings to two accounts of them: the key table in the README, which has to list
 * the same rows in the same order, and a set of presses with the command each should find. The
 * README is read at run time from a path fixed at build time, so a changed binding text and its
 * table row have to change together.
 */
#include "platform/widgets/Keys.h"

#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <optional>

using namespace kestrel;

// Lets an optional command be a test column, so that "no command" can be an expected value.
Q_DECLARE_METATYPE(std::optional<KeyCommand>)

namespace {

// The rows of the README's key table that name keys, the wheel's left out.
QList<QStringList> readmeKeyRows()
{
    QFile readme(QStringLiteral(KESTREL_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("| Key or wheel | What it does |"));
    // The table ends at the first blank line.
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), start);
    QList<QStringList> rows;
    // Passes over the heading and the line of dashes under it.
    for (const QString& line : text.mid(start, end - start).split(u'\n').mid(2)) {
        QStringList cells = line.split(QStringLiteral(" | "));
        // A line "| F | Fit |" splits into "| F" and "Fit |"; two characters come off each outer
        // end.
        cells.first().remove(0, 2);
        cells.last().chop(2);
        if (!cells.first().contains(QStringLiteral("wheel")))
            rows << cells;
    }
    return rows;
}

} // namespace

class KeysTest : public QObject {
    Q_OBJECT
private slots:
    void theReadmeListsEveryBindingInOrder()
    {
        QList<QStringList> bound;
        for (const KeyBinding& binding : keyBindings()) {
            const QStringList row{QLatin1String(binding.row->keys), QLatin1String(binding.row->action)};
            // Neighbouring bindings that share a row count once. Only the last row is compared, so
            // bindings of one row have to stay together in keyBindings().
            if (bound.isEmpty() || bound.last() != row)
                bound << row;
        }
        QCOMPARE(readmeKeyRows(), bound);
    }

    void pressesFindTheirCommand_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<std::optional<KeyCommand>>("command");
        using Mods = Qt::KeyboardModifiers;
        const std::optional<KeyCommand> none;
        const auto row = [](const char* name, Qt::Key key, Mods modifiers, std::optional<KeyCommand> command) {
            QTest::newRow(name) << int(key) << modifiers << command;
        };
        row("+ with Shift, as most layouts type it", Qt::Key_Plus, Qt::ShiftModifier, KeyCommand::ZoomIn);
        // The keypad flag does not keep a press from its command.
        row("- on the keypad", Qt::Key_Minus, Qt::KeypadModifier, KeyCommand::ZoomOut);
        row("Shift+F still fits", Qt::Key_F, Qt::ShiftModifier, KeyCommand::FitToWindow);
        row("Ctrl++ is not a zoom key", Qt::Key_Plus, Qt::ControlModifier, none);
        row("Alt+0 is not a zoom key", Qt::Key_0, Qt::AltModifier, none);
        row("Home on the keypad", Qt::Key_Home, Qt::KeypadModifier, KeyCommand::ScrollToTopLeft);
        // Shift is ignored for the zoom keys but not here.
        row("Shift+End is left to Qt", Qt::Key_End, Qt::ShiftModifier, none);
        row("Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, KeyCommand::NextChild);
        // Qt reports Tab with Shift as Key_Backtab, so this is a different key code and not just
        // another modifier.
        row("Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, KeyCommand::PreviousChild);
        row("Tab alone moves the focus", Qt::Key_Tab, Mods(), none);
        row("Escape", Qt::Key_Escape, Mods(), KeyCommand::Quit);
    }

    void pressesFindTheirCommand()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(std::optional<KeyCommand>, command);
        const QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCOMPARE(keyCommandOf(press), command);
    }
};

QTEST_MAIN(KeysTest)
#include "KeysTest.moc"
