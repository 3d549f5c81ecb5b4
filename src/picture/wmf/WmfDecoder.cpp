#include "picture/wmf/WmfDecoder.h"

#include "picture/ByteReader.h"
#include "picture/wmf/WmfParser.h"
#include "picture/gdi/GdiPlayer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPicture>

#include <cmath>

namespace kestrel::picture {

namespace {

using namespace wmf;
using namespace gdi;

// Windows writes 1440 units an inch more than anything else; a file that leaves the field out
// is read as one of those.
constexpr int kFallbackUnitsPerInch = 1440;

class WmfMetafile final : public Metafile {
public:
    WmfMetafile(ParsedMetafile parsed, PlaybackFrame frame) : parsed_(std::move(parsed)), frame_(frame) {}

    void play(QPainter& painter, const QRectF& target, MetafilePlay& play) const override
    {
        playRecords(parsed_.records, parsed_.bounds, parsed_.objectSlots, parsed_.limits, frame_, painter, target,
                    play.stop());
    }

    qint64 fileBytes() const override { return parsed_.fileBytes; }
    const DecodeLimits& limits() const override { return parsed_.limits; }

    qint64 bitmapBytes() const override { return parsed_.bitmapBytes; }

private:
    ParsedMetafile parsed_;
    PlaybackFrame frame_;
};

bool haveGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The window a plain metafile sets up before it draws, which is the picture's frame.
std::optional<QRectF> firstWindow(const ParsedMetafile& metafile)
{
    std::optional<QPointF> origin;
    std::optional<QPointF> extent;
    for (const Record& record : metafile.records) {
        const SetPoint* point = std::get_if<SetPoint>(&record);
        if (point && point->kind == SetPoint::WindowOrg && !origin)
            origin = QPointF(point->point);
        if (point && point->kind == SetPoint::WindowExt && !extent)
            extent = QPointF(point->point);
    }
    if (!extent || extent->x() == 0 || extent->y() == 0)
        return std::nullopt;
    return QRectF(origin.value_or(QPointF()), QSizeF(extent->x(), extent->y())).normalized();
}

// What the records draw, found by playing them once at one device unit per logical unit. Text
// needs fonts and fonts need a GUI application: without one the bounds stay unknown.
QRectF drawnBounds(const ParsedMetafile& metafile)
{
    if (!haveGuiApplication())
        return {};
    QPicture recording;
    QPainter painter(&recording);
    const QRectF unit(0, 0, 1, 1);
    playRecords(metafile.records, metafile.bounds, metafile.objectSlots, metafile.limits, PlaybackFrame{unit, 96},
                painter, unit);
    painter.end();
    return QRectF(recording.boundingRect());
}

PlaybackFrame placeableFrame(const PlaceableHeader& placeable)
{
    const int inch = placeable.unitsPerInch > 0 ? placeable.unitsPerInch : kFallbackUnitsPerInch;
    return PlaybackFrame{placeable.bounds, double(inch)};
}

// A metafile that draws nothing still has a frame when its window gives one; it is then a blank
// picture of that size.
std::optional<PlaybackFrame> plainFrame(const ParsedMetafile& metafile)
{
    if (std::optional<QRectF> window = firstWindow(metafile))
        return PlaybackFrame{*window, 96};
    if (metafile.drawingRecords == 0)
        return std::nullopt;
    const QRectF bounds = drawnBounds(metafile);
    return PlaybackFrame{bounds.isEmpty() ? QRectF(0, 0, 1, 1) : bounds, 96};
}

} // namespace

Result<Picture> decodeWmf(QByteArrayView bytes, const DecodeLimits& limits, double dpi)
{
    Result<ParsedMetafile> parsed = parseWmf(bytes, limits);
    if (!parsed)
        return parsed.error();
    if (parsed->drawingRecords == 0 && !parsed->damage.isEmpty())
        return Error::withText(ErrCorruptPicture, QStringLiteral("the metafile is damaged before anything is drawn: %1")
                                                      .arg(parsed->damage));
    const bool placeable = parsed->placeable && !parsed->placeable->bounds.isEmpty();
    const std::optional<PlaybackFrame> found = placeable ? placeableFrame(*parsed->placeable) : plainFrame(parsed.value());
    if (!found)
        return Error::withText(ErrCorruptPicture, QStringLiteral("the metafile has nothing to draw and no size"));
    const PlaybackFrame frame = *found;
    const QSizeF size = frame.frame.size() * (dpi / frame.unitsPerInch);
    const QSize naturalSize = metafileNaturalSize(placeable ? size : frame.frame.size(), limits.pixels);
    return Picture::fromMetafile(std::make_shared<const WmfMetafile>(std::move(parsed).value(), frame), naturalSize);
}

bool hasWmfSignature(QByteArrayView bytes)
{
    ByteReader reader(bytes);
    if (reader.u32() == wmf::kPlaceableKey)
        return true;
    reader.seek(0);
    const std::optional<std::uint16_t> type = reader.u16();
    const std::optional<std::uint16_t> headerWords = reader.u16();
    const std::optional<std::uint16_t> version = reader.u16();
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

} // namespace kestrel::picture
