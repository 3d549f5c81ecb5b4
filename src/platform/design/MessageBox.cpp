#include "platform/design/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace kestrel {

namespace {

MessageBoxHandler& replacement()
{
    static MessageBoxHandler handler;
    return handler;
}

// What the box needs beside its text: the icon, the margins and the window frame.
constexpr int kIconAndMargins = 120;

// The pieces of a line at which it may break: after a space, and after a path separator, so a
// long path breaks between its folders.
QStringList breakablePieces(const QString& line)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (line[at] == u' ' || line[at] == u'/') {
            pieces.append(line.mid(start, at + 1 - start));
            start = at + 1;
        }
    }
    if (start < line.size())
        pieces.append(line.mid(start));
    return pieces;
}

// A piece wider than the room by itself (a name without separators) breaks between characters.
QStringList narrowPieces(const QStringList& pieces, const QFontMetrics& metrics, int room)
{
    QStringList narrow;
    for (const QString& piece : pieces) {
        QString part;
        for (const QChar character : piece) {
            if (!part.isEmpty() && metrics.horizontalAdvance(part + character) > room) {
                narrow.append(part);
                part.clear();
            }
            part += character;
        }
        narrow.append(part);
    }
    return narrow;
}

// Breaks one line into lines no wider than `room`, at its breakable places where it can.
QStringList wrappedLine(const QString& line, const QFontMetrics& metrics, int room)
{
    if (metrics.horizontalAdvance(line) <= room)
        return {line};
    QStringList lines;
    QString current;
    for (const QString& piece : narrowPieces(breakablePieces(line), metrics, room)) {
        if (!current.isEmpty() && metrics.horizontalAdvance(current + piece) > room) {
            lines.append(current.trimmed());
            current.clear();
        }
        current += piece;
    }
    lines.append(current);
    return lines;
}

// QMessageBox wraps any text wider than about 500 pixels, and only at spaces. The lines are shown
// as written as long as they fit on the screen; a longer one is broken at its spaces and path
// separators, so that every word of it shows.
void fitLinesToScreen(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    label->setWordWrap(false);
    const QScreen* screen = box.screen();
    if (screen) {
        const int room = screen->availableGeometry().width() - kIconAndMargins;
        QStringList lines;
        for (const QString& line : label->text().split(u'\n'))
            lines += wrappedLine(line, label->fontMetrics(), room);
        label->setText(lines.join(u'\n'));
    }
    label->setMinimumWidth(label->sizeHint().width());
}

// A box sized for a short text would leave the window manager too narrow a title bar: it cuts
// the title. The box is at least as wide as the whole title needs, up to the screen's width.
class TitledMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const int needed = std::min(titleBarWidth(), screen() ? screen()->availableGeometry().width() : width());
        if (width() < needed)
            setFixedWidth(needed);
    }

private:
    // The title in a bold face, as title bars draw it, and room for the window's icon and three
    // buttons beside it.
    int titleBarWidth() const
    {
        constexpr int kIconAndButtons = 4 * 24;
        QFont bold = font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(windowTitle()) + kIconAndButtons;
    }
};

void showRealBox(const QString& text, int style, const QString& title)
{
    const QMessageBox::Icon icon = style == MessageInformation ? QMessageBox::Information : QMessageBox::Warning;
    // Texts join their lines with CR LF; a Qt label breaks lines on LF alone.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TitledMessageBox box(icon, title, shown, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("MsgBox"));
    fitLinesToScreen(box);
    box.exec();
}

} // namespace

QString applicationTitle() { return QStringLiteral("Kestrel"); }

void MsgBox(const QString& text, int style, const QString& title)
{
    const QString shownTitle = title.isEmpty() ? applicationTitle() : title;
    if (replacement())
        replacement()(text, style, shownTitle);
    else
        showRealBox(text, style, shownTitle);
}

void setMessageBoxHandler(MessageBoxHandler handler) { replacement() = std::move(handler); }

} // namespace kestrel
