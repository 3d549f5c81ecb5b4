#include "platform/widgets/TitleBarIcons.h"

#include <QApplication>
#include <QStyleFactory>

namespace kestrel {

namespace {

bool isTitleBarIcon(QStyle::StandardPixmap icon)
{
    return icon >= QStyle::SP_TitleBarMenuButton && icon <= QStyle::SP_TitleBarContextHelpButton;
}

} // namespace

TitleBarIconStyle::TitleBarIconStyle(const QString& styleName) : QProxyStyle(styleName) {}

// Only the icons asked for without an option: one with an option may depend on it.
QIcon TitleBarIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (option || !isTitleBarIcon(icon))
        return QProxyStyle::standardIcon(icon, option, widget);
    auto kept = kept_.constFind(icon);
    if (kept == kept_.cend())
        kept = kept_.insert(icon, QProxyStyle::standardIcon(icon, option, widget));
    return *kept;
}

void KeepTitleBarIcons()
{
    QStyle* current = QApplication::style();
    if (qobject_cast<TitleBarIconStyle*>(current))
        return;
    // A style that the factory does not know (one the program was given as an object) stays.
    const QString name = current->name();
    if (!QStyleFactory::keys().contains(name, Qt::CaseInsensitive))
        return;
    QApplication::setStyle(new TitleBarIconStyle(name));
}

} // namespace kestrel
