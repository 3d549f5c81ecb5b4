/*
 * Shows a message in a modal box, or hands it to a replacement handler when one is set. The title
 * is settled first, so both routes receive the same one.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace kestrel {

namespace {

MessageBoxHandler& replacement()
{
    static MessageBoxHandler handler;
    return handler;
}

void showRealBox(const QString& text, int style, const QString& title)
{
    // Every style but MessageInformation gets the warning icon.
    const QMessageBox::Icon icon = style == MessageInformation ? QMessageBox::Information : QMessageBox::Warning;
    // Texts join their lines with CR LF; a Qt label breaks lines on LF alone.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(icon, title, shown, QMessageBox::Ok, QApplication::activeWindow());
    // Without this, Qt could take text that looks like markup for rich text.
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("MsgBox"));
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

// An empty handler brings the real box back.
void setMessageBoxHandler(MessageBoxHandler handler) { replacement() = std::move(handler); }

} // namespace kestrel
