#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace kestrel {

// The program's style, keeping the title-bar icons it has made. Qt's sub-windows ask the style
// for their title bar's and system menu's icons as each one is made, and the style reads each
// from its image file every time: kept, they are read once for all windows. They, and the menu
// bar's extension arrow, are read only when first drawn: the first of them read would load every
// image format plugin of Qt's on the way to the first frame, which shows none of them. Everything
// else is the style it stands for.
class TitleBarIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The style of that name, as QStyleFactory makes it.
    explicit TitleBarIconStyle(const QString& styleName);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;

private:
    mutable QHash<int, QIcon> kept_;
};

// Makes the application's style a TitleBarIconStyle standing for it, once. Best called before
// any widget is made: the change of style polishes every widget again.
void KeepTitleBarIcons();

} // namespace kestrel
