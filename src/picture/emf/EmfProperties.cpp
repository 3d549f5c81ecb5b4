/*
 * Describes an enhanced metafile as lines of text by parsing it in full under default limits and
 * formatting the header, the record count and any damage found.
 */
#include "picture/emf/EmfProperties.h"

#include "picture/Limits.h"
#include "picture/emf/EmfParser.h"

namespace kestrel::picture {

namespace {

using namespace emf;

QString frameLine(const EmfHeader& header)
{
    const QRectF& frame = header.frame;
    // The frame is in 0.01 mm, so a width of 21000 reads as 210.00.
    return QStringLiteral("Frame: %1 x %2 mm").arg(frame.width() / 100, 0, 'f', 2).arg(frame.height() / 100, 0, 'f', 2);
}

QString deviceLine(const EmfHeader& header)
{
    return QStringLiteral("Reference device: %1 x %2 pixels a millimetre")
        .arg(header.pixelsPerMm.width(), 0, 'f', 2)
        .arg(header.pixelsPerMm.height(), 0, 'f', 2);
}

} // namespace

QStringList describeEmf(QByteArrayView fileBytes)
{
    const Result<ParsedEmf> parsed = parseEmf(fileBytes, DecodeLimits{});
    // Only a parse that gave no result ends here, with two lines. A file damaged after its header
    // still gets the full list, with a line for the damage.
    if (!parsed)
        return {QStringLiteral("Kind: enhanced metafile"), QStringLiteral("Header: %1").arg(parsed.error().text)};
    QStringList lines{QStringLiteral("Kind: enhanced metafile"), frameLine(parsed->header), deviceLine(parsed->header),
                      QStringLiteral("Records: %1").arg(parsed->walkedRecords)};
    if (!parsed->damage.isEmpty())
        lines << QStringLiteral("Damage: %1").arg(parsed->damage);
    lines << QStringLiteral("GDI+ records: %1").arg(parsed->plusComments > 0 ? QStringLiteral("yes")
                                                                              : QStringLiteral("none"));
    return lines;
}

} // namespace kestrel::picture
