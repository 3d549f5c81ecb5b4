/*
 * Describes an animated cursor as text lines by walking its chunks with readAni; no frame is
 * decoded. When the walk fails, the list is just the kind and the error's text. Otherwise the
 * lines mix what the header states with what was found, and damage adds a last line.
 */
#include "picture/ani/AniProperties.h"

#include "picture/ani/AniDecoder.h"

namespace kestrel::picture {

namespace {

QString timingLine(const AniFile& file)
{
    // Only the first rate is shown, as a sample; a rate list takes precedence over the header's
    // rate, as it does in decoding.
    if (!file.rates.empty())
        return QStringLiteral("Timing: a rate for each step (the first %1 jiffies)").arg(file.rates.front());
    return QStringLiteral("Timing: %1 jiffies (1/60 s) each step").arg(file.header.displayRate);
}

QString textOrNone(const QString& text) { return text.isEmpty() ? QStringLiteral("none") : text; }

} // namespace

QStringList describeAni(QByteArrayView fileBytes)
{
    // Default limits apply here, so a file with too many frames or steps yields the error line
    // too.
    const Result<AniFile> file = readAni(fileBytes, DecodeLimits{});
    if (!file)
        return {QStringLiteral("Kind: animated cursor"), QStringLiteral("Header: %1").arg(file.error().text)};
    const AniHeader& header = file->header;
    QStringList lines{QStringLiteral("Kind: animated cursor"),
                      QStringLiteral("Frames: %1 stated, %2 stored").arg(header.frames).arg(file->frames.size()),
                      QStringLiteral("Steps: %1%2").arg(header.steps)
                          .arg(file->sequence.empty() ? QStringLiteral(", the frames in order") : QStringLiteral(", in a sequence of their own")),
                      timingLine(file.value()),
                      QStringLiteral("Size: %1 x %2, %3-bit").arg(header.width).arg(header.height).arg(header.bitCount),
                      QStringLiteral("Title: %1").arg(textOrNone(file->title)),
                      QStringLiteral("Author: %1").arg(textOrNone(file->author))};
    if (!file->damage.isEmpty())
        lines << QStringLiteral("Damage: %1").arg(file->damage);
    return lines;
}

} // namespace kestrel::picture
