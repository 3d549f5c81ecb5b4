#include "picture/emf/EmfDecoder.h"

#include "picture/emf/EmfParser.h"
#include "picture/emf/EmfPlayback.h"

namespace kestrel::picture {

namespace {

using namespace emf;

constexpr double kHundredthsOfMmPerInch = 2540;

class EmfMetafile final : public Metafile {
public:
    explicit EmfMetafile(ParsedEmf parsed) : parsed_(std::move(parsed)) {}

    void play(QPainter& painter, const QRectF& target, std::stop_token stop) const override
    {
        EmfPlayer(parsed_, painter, target).run(stop);
    }

private:
    ParsedEmf parsed_;
};

} // namespace

Result<Picture> decodeEmf(QByteArrayView bytes, const DecodeLimits& limits, double dpi)
{
    Result<ParsedEmf> parsed = parseEmf(bytes, limits);
    if (!parsed)
        return parsed.error();
    if (!parsed->damage.isEmpty() && parsed->drawingRecords == 0 && parsed->plusComments == 0)
        return Error::withText(ErrCorruptPicture,
                               QStringLiteral("the metafile is damaged before anything is drawn: %1").arg(parsed->damage));
    const QSizeF size = parsed->header.frame.size() * (dpi / kHundredthsOfMmPerInch);
    const QSize naturalSize = gdi::metafileNaturalSize(size, limits.pixels);
    return Picture::fromMetafile(std::make_shared<const EmfMetafile>(std::move(parsed).value()), naturalSize);
}

bool hasEmfSignature(QByteArrayView bytes)
{
    return emf::hasEmfSignature(bytes);
}

} // namespace kestrel::picture
