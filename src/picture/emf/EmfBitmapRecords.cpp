#include "picture/emf/EmfParsing.h"

#include <QPainter>

namespace kestrel::picture::emf {

namespace {

using namespace gdi;

constexpr std::uint32_t kSourceCopy = 0x00CC0020;
constexpr int kSourceAlpha = 0x01; // the bitmap's own alpha counts, beside the constant one

// Where a bitmap comes from within its record.
struct SourceBitmap {
    std::uint32_t headerOffset = 0;
    std::uint32_t headerSize = 0;
    std::uint32_t bitsOffset = 0;
    std::uint32_t bitsSize = 0;
};

SourceBitmap readSourceBitmap(Fields& fields)
{
    SourceBitmap source;
    source.headerOffset = fields.u32();
    source.headerSize = fields.u32();
    source.bitsOffset = fields.u32();
    source.bitsSize = fields.u32();
    return source;
}

// The fields every blit from a device context has: destination, operation, source origin, the
// source's transform and background (which the player does without), and its bitmap.
struct BlitFields {
    QRect destination;
    std::uint32_t operation = 0;
    QPoint sourceOrigin;
    SourceBitmap bitmap;
};

BlitFields readBlitFields(Fields& fields)
{
    BlitFields blit;
    fields.skip(16); // bounds
    const QPoint at = fields.point32();
    const int width = fields.coordinate();
    blit.destination = QRect(at, QSize(width, fields.coordinate()));
    blit.operation = fields.u32();
    blit.sourceOrigin = fields.point32();
    fields.skip(24 + 4 + 4); // source transform, background colour, colour usage
    blit.bitmap = readSourceBitmap(fields);
    return blit;
}

// A DIB whose rows run bottom-up counts its source origin from its lower left corner in the
// records that pass the DIB straight to the device.
QRect sourceRect(QPoint origin, QSize size, const DecodedDib& dib, bool originAtBottom)
{
    QRect source(origin, size);
    if (originAtBottom && dib.bottomUp)
        source.moveTop(dib.image->height() - origin.y() - size.height());
    return source;
}

std::optional<Record> blit(Fields& fields, const BlitFields& blit, QSize sourceSize, BitmapBudget& budget,
                           bool keepAlpha = false)
{
    if (!fields.ok())
        return std::nullopt;
    if (blit.bitmap.headerSize == 0)
        return Blit{blit.operation, blit.destination, {}, nullptr, {}};
    const std::optional<DecodedDib> dib = recordDib(fields, blit.bitmap.headerOffset, blit.bitmap.headerSize,
                                                    blit.bitmap.bitsOffset, blit.bitmap.bitsSize, budget, keepAlpha);
    if (!dib || sourceSize.width() <= 0 || sourceSize.height() <= 0)
        return std::nullopt;
    return Blit{blit.operation, blit.destination, QRect(blit.sourceOrigin, sourceSize), dib->image, {}};
}

std::optional<Record> bitBlt(Fields& fields, BitmapBudget& budget)
{
    const BlitFields fieldsRead = readBlitFields(fields);
    return blit(fields, fieldsRead, fieldsRead.destination.size(), budget);
}

std::optional<Record> stretchBlt(Fields& fields, BitmapBudget& budget)
{
    const BlitFields fieldsRead = readBlitFields(fields);
    const int width = fields.coordinate();
    return blit(fields, fieldsRead, QSize(width, fields.coordinate()), budget);
}

// The pixels of `image` made see-through where they have the colour `key`.
QImage withTransparentColour(const QImage& image, QRgb key)
{
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            row[x] = (row[x] | 0xFF000000u) == (key | 0xFF000000u) ? 0 : row[x];
    }
    return keyed;
}

QImage withConstantAlpha(const QImage& image, int alpha)
{
    QImage faded = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&faded);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(faded.rect(), QColor(0, 0, 0, alpha));
    return faded;
}

// The transparent colour or the blend is applied to the bitmap here, once, so the player draws
// it as a plain copy.
std::optional<Record> keyedBlt(Fields& fields, bool alphaBlend, BitmapBudget& budget)
{
    BlitFields fieldsRead = readBlitFields(fields);
    const std::uint32_t operation = std::exchange(fieldsRead.operation, kSourceCopy);
    const int width = fields.coordinate();
    const bool sourceAlpha = alphaBlend && ((operation >> 24) & kSourceAlpha);
    std::optional<Record> record = blit(fields, fieldsRead, QSize(width, fields.coordinate()), budget, sourceAlpha);
    Blit* copy = record ? std::get_if<Blit>(&*record) : nullptr;
    if (!copy || !copy->image)
        return std::nullopt;
    const QRgb key = ColorRef{operation}.rgb();
    const int alpha = int((operation >> 16) & 0xFF);
    copy->image = std::make_shared<const QImage>(alphaBlend ? withConstantAlpha(*copy->image, alpha)
                                                            : withTransparentColour(*copy->image, key));
    return record;
}

std::optional<Record> maskBlt(Fields& fields, BitmapBudget& budget)
{
    // The mask chooses between two operations; with the usual mask writers give, the source
    // is copied where it is set. The copy alone is drawn.
    const BlitFields fieldsRead = readBlitFields(fields);
    return blit(fields, fieldsRead, fieldsRead.destination.size(), budget);
}

std::optional<Record> plgBlt(Fields& fields, BitmapBudget& budget)
{
    fields.skip(16); // bounds
    std::optional<QPolygon> corners = fields.points(3, true);
    BlitFields fieldsRead;
    fieldsRead.operation = kSourceCopy;
    fieldsRead.sourceOrigin = fields.point32();
    const int width = fields.coordinate();
    const QSize size(width, fields.coordinate());
    fields.skip(24 + 4 + 4); // source transform, background colour, colour usage
    fieldsRead.bitmap = readSourceBitmap(fields);
    std::optional<Record> record = corners ? blit(fields, fieldsRead, size, budget) : std::nullopt;
    if (Blit* copy = record ? std::get_if<Blit>(&*record) : nullptr)
        copy->parallelogram = *corners;
    return record;
}

std::optional<Record> dibRecord(Fields& fields, BitmapBudget& budget, bool stretched)
{
    fields.skip(16); // bounds
    const QPoint at = fields.point32();
    const QPoint sourceOrigin = fields.point32();
    const int sourceWidth = fields.coordinate();
    const QSize sourceSize(sourceWidth, fields.coordinate());
    const SourceBitmap bitmap = readSourceBitmap(fields);
    fields.skip(4); // colour usage
    const std::uint32_t operation = stretched ? fields.u32() : kSourceCopy;
    const int width = stretched ? fields.coordinate() : sourceSize.width();
    const int height = stretched ? fields.coordinate() : sourceSize.height();
    const std::optional<DecodedDib> dib =
        recordDib(fields, bitmap.headerOffset, bitmap.headerSize, bitmap.bitsOffset, bitmap.bitsSize, budget);
    if (!fields.ok() || !dib || sourceSize.width() <= 0 || sourceSize.height() <= 0)
        return std::nullopt;
    return Blit{operation, QRect(at, QSize(width, height)), sourceRect(sourceOrigin, sourceSize, *dib, true), dib->image, {}};
}

} // namespace

std::optional<Record> parseBitmapRecord(std::uint32_t type, Fields& fields, BitmapBudget& budget)
{
    switch (type) {
    case EMR_BITBLT: return bitBlt(fields, budget);
    case EMR_STRETCHBLT: return stretchBlt(fields, budget);
    case EMR_MASKBLT: return maskBlt(fields, budget);
    case EMR_PLGBLT: return plgBlt(fields, budget);
    case EMR_TRANSPARENTBLT: return keyedBlt(fields, false, budget);
    case EMR_ALPHABLEND: return keyedBlt(fields, true, budget);
    case EMR_STRETCHDIBITS: return dibRecord(fields, budget, true);
    case EMR_SETDIBITSTODEVICE: return dibRecord(fields, budget, false);
    default: return std::nullopt;
    }
}

} // namespace kestrel::picture::emf
