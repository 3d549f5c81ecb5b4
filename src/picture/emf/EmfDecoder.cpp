#include "picture/emf/EmfDecoder.h"

#include "picture/emf/EmfParser.h"
#include "picture/emf/EmfPlayback.h"

namespace kestrel::picture {

namespace {

using namespace emf;

constexpr double kHundredthsOfMmPerInch = 2540;
// A GDI+ image may hold an enhanced metafile that holds another, each level a little smaller;
// past this depth they are not drawn, so that nesting cannot run the stack out.
constexpr int kDeepestNesting = 4;
// Nested metafiles are drawn into their destination; this only sizes their own bitmaps.
constexpr double kNestedDpi = 96;

class EmfMetafile final : public Metafile {
public:
    explicit EmfMetafile(ParsedEmf parsed) : parsed_(std::move(parsed)) {}

    void play(QPainter& painter, const QRectF& target, MetafilePlay& play) const override
    {
        EmfPlayer(parsed_, painter, target, play).run();
    }

    qint64 fileBytes() const override { return parsed_.fileBytes; }
    const DecodeLimits& limits() const override { return parsed_.limits; }

    qint64 bitmapBytes() const override { return parsed_.bitmapBytes + parsed_.plus.bitmapBytes; }

private:
    ParsedEmf parsed_;
};

Result<Picture> decodeEmfAt(QByteArrayView bytes, const DecodeLimits& limits, double dpi, int depth);

// The GDI+ records of the comments, parsed once at load; the comments' bytes go. Their images
// take the memory the metafile's own bitmaps leave.
void parsePlusRecords(ParsedEmf& emf, DecodeLimits limits, int depth)
{
    emfplus::NestedMetafileDecoder nested;
    if (depth < kDeepestNesting)
        nested = [depth](QByteArrayView bytes, const DecodeLimits& within) {
            return decodeEmfAt(bytes, within, kNestedDpi, depth + 1);
        };
    limits.memoryBytes -= emf.bitmapBytes;
    emfplus::Parser parser(limits, std::move(nested));
    for (Step& step : emf.steps) {
        if (EmfPlusComment* comment = std::get_if<EmfPlusComment>(&step))
            parser.addComment(std::exchange(comment->records, {}));
    }
    emf.plus = parser.finish();
}

Result<Picture> decodeEmfAt(QByteArrayView bytes, const DecodeLimits& limits, double dpi, int depth)
{
    Result<ParsedEmf> parsed = parseEmf(bytes, limits);
    if (!parsed)
        return parsed.error();
    parsePlusRecords(parsed.value(), limits, depth);
    if (!parsed->damage.isEmpty() && parsed->drawingRecords == 0 && parsed->plusComments == 0)
        return Error::withText(ErrCorruptPicture,
                               QStringLiteral("the metafile is damaged before anything is drawn: %1").arg(parsed->damage));
    const QSizeF size = parsed->header.frame.size() * (dpi / kHundredthsOfMmPerInch);
    const QSize naturalSize = gdi::metafileNaturalSize(size, limits.pixels);
    return Picture::fromMetafile(std::make_shared<const EmfMetafile>(std::move(parsed).value()), naturalSize);
}

} // namespace

Result<Picture> decodeEmf(QByteArrayView bytes, const DecodeLimits& limits, double dpi)
{
    return decodeEmfAt(bytes, limits, dpi, 0);
}

bool hasEmfSignature(QByteArrayView bytes)
{
    return emf::hasEmfSignature(bytes);
}

} // namespace kestrel::picture
