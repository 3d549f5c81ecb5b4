#pragma once

// Writes animated cursors in memory: RIFF chunks around icon files, so that a test makes exactly
// the file it needs, hostile ones included.

#include "BitmapWriter.h"

#include <QBuffer>
#include <QImage>

#include <optional>

namespace kestrel::picture::test {

inline QByteArray riffChunk(const char* id, const QByteArray& data, std::optional<std::uint32_t> statedSize = std::nullopt)
{
    QByteArray out(id, 4);
    putU32(out, statedSize.value_or(std::uint32_t(data.size())));
    out += data;
    if (data.size() % 2 != 0)
        out.append(char(0));
    return out;
}

inline QByteArray riffList(const char* type, const QByteArray& chunks) { return riffChunk("LIST", QByteArray(type, 4) + chunks); }

struct AniLayout {
    std::uint32_t frames = 0; // stated in the header; 0 takes the number of frames given
    std::uint32_t steps = 0;  // likewise, from the sequence or the frames
    std::uint32_t displayRate = 10;
    std::vector<QByteArray> icons;
    std::vector<std::uint32_t> rates;
    std::vector<std::uint32_t> sequence;
    QByteArray title;
    QByteArray author;
};

inline QByteArray aniHeader(const AniLayout& layout)
{
    QByteArray out;
    const auto steps = std::uint32_t(layout.sequence.empty() ? layout.icons.size() : layout.sequence.size());
    for (std::uint32_t value : {36u, layout.frames ? layout.frames : std::uint32_t(layout.icons.size()),
                                layout.steps ? layout.steps : steps, 0u, 0u, 0u, 0u, layout.displayRate,
                                layout.sequence.empty() ? 1u : 3u})
        putU32(out, value);
    return out;
}

inline QByteArray words(const std::vector<std::uint32_t>& values)
{
    QByteArray out;
    for (std::uint32_t value : values)
        putU32(out, value);
    return out;
}

inline QByteArray aniFile(const AniLayout& layout)
{
    QByteArray body("ACON");
    QByteArray info;
    if (!layout.title.isEmpty())
        info += riffChunk("INAM", layout.title + '\0');
    if (!layout.author.isEmpty())
        info += riffChunk("IART", layout.author + '\0');
    if (!info.isEmpty())
        body += riffList("INFO", info);
    body += riffChunk("anih", aniHeader(layout));
    if (!layout.rates.empty())
        body += riffChunk("rate", words(layout.rates));
    if (!layout.sequence.empty())
        body += riffChunk("seq ", words(layout.sequence));
    QByteArray frames;
    for (const QByteArray& icon : layout.icons)
        frames += riffChunk("icon", icon);
    body += riffList("fram", frames);
    QByteArray out("RIFF");
    putU32(out, std::uint32_t(body.size()));
    return out + body;
}

// A one-entry cursor of one colour, its hotspot at the centre, stored as PNG.
inline QByteArray solidCursor(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const auto centre = std::uint16_t(side / 2);
    return iconFile({IconImage{std::uint8_t(side), std::uint8_t(side), centre, centre, png}}, 2);
}

} // namespace kestrel::picture::test
