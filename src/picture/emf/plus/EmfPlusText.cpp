// Strings, laid out in a rectangle or placed character by character, drawn at the device's
// resolution: the font is made at the pixel size the text has on the painter, so that text
// stays sharp at any zoom.
#include "picture/emf/plus/EmfPlusPlayer.h"

#include <cmath>

namespace kestrel::picture::emfplus {

namespace {

enum Alignment { Near = 0, Center = 1, Far = 2 };

int alignmentFlags(const StringFormatObject* format)
{
    constexpr int horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    constexpr int vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    if (!format)
        return Qt::AlignLeft | Qt::AlignTop;
    return horizontal[format->alignment] | vertical[format->lineAlignment];
}

} // namespace

// The font at the size it has on the painter, and the painter set up to draw in units of
// device pixels along the text: `scale` device pixels make one world unit.
struct Player::TextSetup {
    QFont font;
    double scale;
};

std::optional<Player::TextSetup> Player::prepareText(int fontId, const BrushRef& brushRef)
{
    const FontObject* font = object<FontObject>(fontId);
    const std::optional<BrushObject> brush = this->brush(brushRef);
    if (!font || !brush)
        return std::nullopt;
    prepare();
    const QTransform world = painter_.transform();
    const double scale = std::sqrt(std::abs(world.determinant()));
    if (scale < 1e-9)
        return std::nullopt;
    const double em = font->emSize * unitsInPage(font->unit);
    QFont qfont(font->family);
    const double largest = document_.limits.metafileFontPixels;
    qfont.setPixelSize(std::max(1, int(std::lround(std::min(em * scale, largest)))));
    qfont.setBold(font->bold);
    qfont.setItalic(font->italic);
    qfont.setUnderline(font->underline);
    qfont.setStrikeOut(font->strikeOut);
    painter_.setTransform(QTransform::fromScale(1 / scale, 1 / scale) * world);
    painter_.setFont(qfont);
    painter_.setPen(QPen(brush->brush, 0));
    return TextSetup{qfont, scale};
}

void Player::drawString(const DrawString& record)
{
    const std::optional<TextSetup> setup = prepareText(record.font, record.brush);
    if (!setup)
        return;
    const StringFormatObject* format = object<StringFormatObject>(record.format);
    const QRectF layout(record.layout.topLeft() * setup->scale, record.layout.size() * setup->scale);
    const bool sized = layout.width() > 0 && layout.height() > 0;
    int flags = alignmentFlags(format);
    if (sized && !(format && format->noWrap))
        flags |= Qt::TextWordWrap;
    if (!sized || (format && format->noClip))
        flags |= Qt::TextDontClip;
    painter_.drawText(sized ? layout : QRectF(layout.topLeft(), QSizeF(0, 0)), flags, record.text);
}

void Player::drawDriverString(const DrawDriverString& record)
{
    if (record.transform) {
        // The record's matrix turns the characters about their positions.
        const QTransform saved = state_.world;
        state_.world = *record.transform * state_.world;
        const bool usable = std::isfinite(state_.world.determinant());
        if (usable)
            drawCharacters(record);
        state_.world = saved;
        return;
    }
    drawCharacters(record);
}

void Player::drawCharacters(const DrawDriverString& record)
{
    const std::optional<TextSetup> setup = prepareText(record.font, record.brush);
    if (!setup || record.positions.empty())
        return;
    if (record.positions.size() == 1) {
        painter_.drawText(record.positions.front() * setup->scale, record.text);
        return;
    }
    for (qsizetype i = 0; i < record.text.size() && std::size_t(i) < record.positions.size(); ++i)
        painter_.drawText(record.positions[std::size_t(i)] * setup->scale, record.text.at(i));
}

} // namespace kestrel::picture::emfplus
