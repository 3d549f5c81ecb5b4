#include "picture/gdi/GdiPlayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <utility>

namespace kestrel::picture::gdi {

namespace {

enum TextAlign { UpdateCp = 0x0001, Right = 0x0002, Center = 0x0006, HorizontalMask = 0x0006, Bottom = 0x0008,
                 Baseline = 0x0018, VerticalMask = 0x0018 };

QString wideText(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8)));
    return text;
}

} // namespace


// The space each break character of the string gains from the justification in force. Layouts
// are measured in the font's own space, where a logical unit is `unit` long.
double Player::breakExtra(const Text& text, const TextJustification& justification, double unit) const
{
    if (justification.breakCount <= 0 || justification.breakExtra == 0 || !text.advances.empty())
        return 0;
    return justification.breakExtra * unit / justification.breakCount;
}

// Wide text is one piece per UTF-16 unit, a surrogate pair one piece of two, as its advances count.
std::vector<TextPiece> Player::textPieces(const Text& text, const TextEncoding& encoding)
{
    if (!text.wide)
        return decoder_.decodePieces(text.bytes, encoding);
    const QString whole = wideText(text.bytes);
    std::vector<TextPiece> pieces;
    for (qsizetype i = 0; i < whole.size();) {
        const int units = whole[i].isHighSurrogate() && i + 1 < whole.size() ? 2 : 1;
        pieces.push_back(TextPiece{whole.mid(i, units), units});
        i += units;
    }
    return pieces;
}

Player::TextLayout Player::layOut(const Text& text, const ResolvedFont& font, const TextJustification& justification,
                                  double unit)
{
    TextLayout layout;
    const double extraPerBreak = breakExtra(text, justification, unit);
    const bool placedOneByOne = !text.advances.empty() || state_.charExtra != 0 || extraPerBreak != 0;
    if (!placedOneByOne) {
        layout.whole = text.wide ? wideText(text.bytes) : decoder_.decode(text.bytes, font.encoding);
        layout.width = font.metrics.horizontalAdvance(layout.whole);
        return layout;
    }
    layout.pieces = textPieces(text, font.encoding);
    std::size_t first = 0; // the piece's first byte or UTF-16 unit
    for (const TextPiece& piece : layout.pieces) {
        double advance = 0;
        double rise = 0;
        if (text.advances.empty()) {
            advance = font.metrics.horizontalAdvance(piece.text) + state_.charExtra * unit;
            if (piece.text == QLatin1String(" "))
                advance += extraPerBreak;
        }
        for (std::size_t i = first; i < first + std::size_t(piece.bytes) && i < text.advances.size(); ++i) {
            advance += text.advances[i] * unit;
            rise += i < text.verticalAdvances.size() ? text.verticalAdvances[i] * unit : 0;
        }
        first += std::size_t(piece.bytes);
        layout.advances.push_back(advance);
        layout.rises.push_back(rise);
        layout.width += advance;
    }
    return layout;
}

void Player::drawTextLine(const TextLayout& layout, QPointF start)
{
    if (layout.pieces.empty()) {
        painter_.drawText(start, layout.whole);
        return;
    }
    QPointF at = start;
    for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
        painter_.drawText(at, layout.pieces[i].text);
        at += QPointF(layout.advances[i], -layout.rises[i]);
    }
}

// Glyphs under half a pixel high show nothing; drawing them would only ask the font engine for
// glyphs stretched out of all proportion.
bool Player::legible(const FontObject& font) const
{
    const int height = font.height == 0 ? kDefaultFontHeight : std::abs(font.height);
    return height * pixelsPerUnitY_ >= 0.5 && pixelsPerUnitX_ > 0;
}

// A font given a width is scaled across so that its average character is that wide: glyphs and
// their advances alike, whatever the face.
double Player::widthScale(const FontObject& font, const ResolvedFont& resolved) const
{
    const double average = resolved.averageCharWidth;
    if (font.width == 0 || average <= 0)
        return 1;
    const double stretch = limits_.metafileTextStretch;
    return std::clamp(std::abs(font.width) * pixelsPerUnitY_ / average, 1 / stretch, stretch);
}

// Text is laid out at device size, upright on the device whatever way the mapping points its
// axes, scaled across by the font's width and turned by its escapement (and the world transform).
QTransform Player::textToDevice(const Text& text, const FontObject& font, double widthScale) const
{
    const QPointF reference = (state_.textAlign & UpdateCp) ? state_.position : QPointF(text.origin);
    const QPointF at = logicalToDevice_.map(reference);
    QTransform transform = QTransform::fromTranslate(at.x(), at.y());
    transform.rotate(worldTurn() - font.escapement / 10.0);
    const double stretch = limits_.metafileTextStretch;
    transform.scale(std::clamp(widthScale * pixelsPerUnitX_ / pixelsPerUnitY_, 1 / stretch, stretch), 1);
    return transform;
}

// How far the world transform turns the text's baseline on the device, in degrees.
double Player::worldTurn() const
{
    if (state_.world.m12() == 0 && state_.world.m21() == 0)
        return 0;
    const auto direction = [](const QTransform& transform) {
        const QPointF along = transform.map(QPointF(1, 0)) - transform.map(QPointF(0, 0));
        return std::atan2(along.y(), along.x()) * 180 / std::numbers::pi;
    };
    return direction(logicalToDevice_) - direction(windowToViewport() * frameToDevice_);
}

// Where the first character's baseline starts, relative to the reference point, as the text
// alignment places the string.
QPointF Player::textStart(double width, const QFontMetricsF& metrics) const
{
    const int horizontal = state_.textAlign & HorizontalMask;
    const double left = horizontal == Center ? -width / 2 : horizontal == Right ? -width : 0;
    const int vertical = state_.textAlign & VerticalMask;
    const double baseline = vertical == Baseline ? 0 : vertical == Bottom ? -metrics.descent() : metrics.ascent();
    return QPointF(left, baseline);
}

// With the current position as reference, text leaves it at the end of the string, raised by
// what the vertical advances raised it.
void Player::advancePosition(const QTransform& textToDevice, const TextLayout& layout)
{
    const int horizontal = state_.textAlign & HorizontalMask;
    const double advance = horizontal == Center ? 0 : horizontal == Right ? -layout.width : layout.width;
    const double rise = std::accumulate(layout.rises.begin(), layout.rises.end(), 0.0);
    state_.position = logicalToDevice_.inverted().map(textToDevice.map(QPointF(advance, -rise)));
}

void Player::operator()(const Text& record)
{
    prepare();
    const TextJustification justification = std::exchange(state_.justification, {0, 0}); // it spreads one output only
    const FontObject& font = std::get<FontObject>(*state_.font);
    if (!legible(font))
        return;
    const ResolvedFont& resolved = fonts_.resolve(font, pixelsPerUnitY_);
    const QFontMetricsF& metrics = resolved.metrics;
    const double scale = widthScale(font, resolved);
    const TextLayout layout = layOut(record, resolved, justification, pixelsPerUnitY_ / scale);
    const QTransform transform = textToDevice(record, font, scale);
    const QPointF start = textStart(layout.width, metrics);

    const QRectF box = cornersToRect(record.box);
    if (record.options & Text::Opaque)
        painter_.fillRect(box, resolve(state_.backgroundColor));
    const bool clipped = record.options & Text::Clipped;
    if (clipped) {
        painter_.save();
        painter_.setClipRect(box, Qt::IntersectClip);
    }
    painter_.setWorldTransform(transform);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver); // drawing modes leave text alone
    if (state_.backgroundMode == Opaque)
        painter_.fillRect(QRectF(start.x(), start.y() - metrics.ascent(), layout.width, metrics.height()),
                          resolve(state_.backgroundColor));
    painter_.setFont(resolved.font);
    painter_.setPen(resolve(state_.textColor));
    drawTextLine(layout, start);
    if (clipped)
        painter_.restore();
    painterDirty_ = true; // transform and drawing mode are the text's now
    if (state_.textAlign & UpdateCp)
        advancePosition(transform, layout);
}

} // namespace kestrel::picture::gdi
