#include "platform/widgets/TitleBarIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleFactory>

#include <functional>
#include <memory>
#include <optional>

namespace kestrel {

namespace {

bool isKeptIcon(QStyle::StandardPixmap icon)
{
    return (icon >= QStyle::SP_TitleBarMenuButton && icon <= QStyle::SP_TitleBarContextHelpButton) ||
           icon == QStyle::SP_ToolBarHorizontalExtensionButton || icon == QStyle::SP_ToolBarVerticalExtensionButton;
}

// An icon read the first time it is drawn or measured; every copy shares the one reading.
class IconReadWhenUsed : public QIconEngine {
public:
    explicit IconReadWhenUsed(std::function<QIcon()> read) : reading_(std::make_shared<Reading>(std::move(read))) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    // Qt asks with the size in device pixels; the icon read is asked as Qt would have asked it.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override { return new IconReadWhenUsed(*this); }

private:
    struct Reading {
        explicit Reading(std::function<QIcon()> read) : read(std::move(read)) {}
        std::function<QIcon()> read;
        std::optional<QIcon> icon;
    };

    const QIcon& icon()
    {
        if (!reading_->icon)
            reading_->icon = reading_->read();
        return *reading_->icon;
    }

    std::shared_ptr<Reading> reading_;
};

} // namespace

TitleBarIconStyle::TitleBarIconStyle(const QString& styleName) : QProxyStyle(styleName) {}

// Only the icons asked for without an option: one with an option may depend on it.
QIcon TitleBarIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (option || !isKeptIcon(icon))
        return QProxyStyle::standardIcon(icon, option, widget);
    auto kept = kept_.constFind(icon);
    if (kept == kept_.cend()) {
        // Read for no widget in particular: it serves every widget that asks.
        const QPointer<TitleBarIconStyle> style(const_cast<TitleBarIconStyle*>(this));
        kept = kept_.insert(icon, QIcon(new IconReadWhenUsed([style, icon] {
                                return style ? style->QProxyStyle::standardIcon(icon, nullptr, nullptr) : QIcon();
                            })));
    }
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
