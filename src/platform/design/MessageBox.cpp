#include "platform/design/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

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

// QMessageBox wraps any text wider than about 500 pixels. The lines are shown as written, as
// long as the widest of them fits on the screen; only a longer one wraps.
void keepLinesWhole(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    label->setWordWrap(false);
    const int unwrapped = label->sizeHint().width();
    const QScreen* screen = box.screen();
    const int room = screen ? screen->availableGeometry().width() - kIconAndMargins : unwrapped;
    label->setMinimumWidth(std::min(unwrapped, room));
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
    keepLinesWhole(box);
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
