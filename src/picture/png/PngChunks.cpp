/*
 * Walks the chunks of a PNG stream and gathers what is needed to decode it: the layout, the
 * palette, the transparency and the pieces of compressed image data, which are not inflated here.
 * The header chunk is read first and on its own; each later chunk is cut out and checksummed, then
 * judged by its type. The walk ends at the first other chunk after the image data, or at the end
 * chunk. Only then are palette and transparency checked against the colour type, as they depend on
 * each other.
 */
#include "picture/png/PngChunks.h"

#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>

namespace kestrel::picture::png {

namespace {

constexpr qsizetype kSignatureSize = 8;
constexpr qsizetype kChunkOverhead = 12; // length, type and checksum
constexpr qint64 kLargestSide = 0x7FFFFFFF;

struct Chunk {
    QByteArrayView type;
    QByteArrayView data;
    bool checksumMatches = false;

    // A reader must understand a chunk whose type starts with a capital to draw the picture.
    bool isCritical() const { return (type[0] & 0x20) == 0; }
};

quint32 bigEndianAt(QByteArrayView bytes, qsizetype position)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.data()) + position);
}

// Cuts out one chunk and fails only if it does not fit in the stream. A wrong checksum is merely
// noted, since whether it matters depends on the chunk's type and is left to the caller.
Result<Chunk> chunkAt(QByteArrayView stream, qsizetype position)
{
    if (stream.size() - position < kChunkOverhead)
        return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded PNG stream is cut short"));
    // Held in 64 bits, so that a stated length near 4 GB stays positive and is caught by the
    // comparison below.
    const qint64 length = bigEndianAt(stream, position);
    if (length > stream.size() - position - kChunkOverhead)
        return Error::withText(ErrCorruptPicture, QStringLiteral("a chunk of the embedded PNG stream passes its end"));
    const QByteArrayView typeAndData = stream.sliced(position + 4, 4 + length);
    // The checksum covers type and data but not the length. For a header chunk at 8 with 13 data
    // bytes, that is the 17 bytes from 12 on, and the stored value is at 8 + 8 + 13 = 29.
    const auto checksum = quint32(libdeflate_crc32(0, typeAndData.data(), std::size_t(typeAndData.size())));
    return Chunk{typeAndData.first(4), typeAndData.sliced(4), checksum == bigEndianAt(stream, position + 8 + length)};
}

// Whether the chunk at `position`, however damaged, says it holds image data.
bool imageDataAt(QByteArrayView stream, qsizetype position)
{
    return stream.size() - position >= 8 && stream.sliced(position + 4, 4) == "IDAT";
}

bool depthAllowed(ColourType type, int depth)
{
    switch (type) {
    case ColourType::Grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case ColourType::Palette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case ColourType::Rgb:
    case ColourType::GreyAlpha:
    case ColourType::Rgba: return depth == 8 || depth == 16;
    }
    // A colour type byte that matches no case ends up here, so unknown colour types are refused
    // along with bad depths.
    return false;
}

Result<ImageLayout> layoutFrom(const Chunk& header)
{
    // The size test also guards the reads of fields 8 to 12 below.
    if (header.type != "IHDR" || header.data.size() != 13)
        return damagedPng(QStringLiteral("it does not start with a header chunk"));
    const auto* fields = reinterpret_cast<const uchar*>(header.data.data());
    ImageLayout layout{bigEndianAt(header.data, 0), bigEndianAt(header.data, 4), fields[8], ColourType(fields[9]), fields[12] == 1};
    if (layout.width == 0 || layout.height == 0 || layout.width > kLargestSide || layout.height > kLargestSide)
        return damagedPng(QStringLiteral("its header states %1 x %2 pixels").arg(layout.width).arg(layout.height));
    if (!depthAllowed(layout.colourType, layout.bitDepth))
        return damagedPng(QStringLiteral("its header states a bit depth of %1 for colour type %2").arg(layout.bitDepth).arg(fields[9]));
    if (fields[10] != 0 || fields[11] != 0 || fields[12] > 1)
        return damagedPng(QStringLiteral("its header states an unknown compression, filter or interlace method"));
    return layout;
}

// The transparency chunk's length follows from the colour type, and for a palette it holds at
// most an alpha for each entry; one of another length is passed over, as is one the colour
// type has no use for.
QByteArrayView usableTransparency(const PngChunks& chunks, QByteArrayView transparency)
{
    switch (chunks.layout.colourType) {
    case ColourType::Grey: return transparency.size() == 2 ? transparency : QByteArrayView();
    case ColourType::Rgb: return transparency.size() == 6 ? transparency : QByteArrayView();
    // A palette of 12 bytes has 4 entries, so up to 4 alpha bytes are taken and a fifth drops the
    // whole chunk.
    case ColourType::Palette: return transparency.size() <= chunks.palette.size() / 3 ? transparency : QByteArrayView();
    default: return {};
    }
}

class ChunkWalk {
public:
    explicit ChunkWalk(QByteArrayView stream) : stream_(stream) {}
    Result<PngChunks> walk();

private:
    // Whether the walk goes on past this chunk.
    Result<bool> take(const Chunk& chunk);
    Result<PngChunks> finish();

    QByteArrayView stream_;
    PngChunks chunks_;
    // Kept aside until the walk ends, because its permitted length may depend on the palette.
    QByteArrayView transparency_;
};

Result<PngChunks> ChunkWalk::walk()
{
    if (!stream_.startsWith("\x89PNG\r\n\x1a\n"))
        return damagedPng(QStringLiteral("it has no PNG signature"));
    Result<Chunk> header = chunkAt(stream_, kSignatureSize);
    if (!header)
        return header.error();
    if (!header->checksumMatches)
        return damagedPng(QStringLiteral("invalid chunk checksum"));
    Result<ImageLayout> layout = layoutFrom(header.value());
    if (!layout)
        return layout.error();
    chunks_.layout = layout.value();
    // Starts behind the signature and the header chunk, at 8 + 12 + 13 = 33. Each turn moves on by
    // at least 12 bytes, so the walk ends even when chunks are empty.
    for (qsizetype position = kSignatureSize + kChunkOverhead + 13;;) {
        const Result<Chunk> chunk = chunkAt(stream_, position);
        // A stream that stops right after its image data is accepted without an end chunk. If the
        // broken chunk calls itself image data, part of the picture is lost and the error stands.
        if (!chunk && !chunks_.imageData.empty() && !imageDataAt(stream_, position))
            return finish(); // only the chunks after the image data are damaged
        if (!chunk)
            return chunk.error();
        position += kChunkOverhead + chunk->data.size();
        const Result<bool> goOn = take(chunk.value());
        if (!goOn)
            return goOn.error();
        if (!goOn.value())
            return finish();
    }
}

Result<bool> ChunkWalk::take(const Chunk& chunk)
{
    // This comes before the checksum test, so damage in the chunk that ends the image data is not
    // reported.
    if (!chunks_.imageData.empty() && chunk.type != "IDAT")
        return false; // what follows the image data does not change the picture
    // Damaged image data or a damaged palette fails the stream, while a damaged transparency chunk
    // is skipped as if it were absent.
    if (!chunk.checksumMatches) {
        if (chunk.isCritical())
            return damagedPng(QStringLiteral("invalid chunk checksum"));
        return true; // costs that chunk only
    }
    if (chunk.type == "IDAT") {
        chunks_.imageData.push_back(chunk.data);
        return true;
    }
    // Reached only when no image data has been gathered, so finish() then reports that it is
    // missing.
    if (chunk.type == "IEND")
        return false;
    if (chunk.type == "PLTE")
        chunks_.palette = chunk.data;
    else if (chunk.type == "tRNS")
        transparency_ = chunk.data;
    else if (chunk.isCritical())
        return damagedPng(QStringLiteral("it holds a critical chunk of unknown type \"%1\"")
                              .arg(QString::fromLatin1(chunk.type.data(), 4)));
    return true;
}

Result<PngChunks> ChunkWalk::finish()
{
    if (chunks_.imageData.empty())
        return damagedPng(QStringLiteral("it holds no image data"));
    if (chunks_.layout.colourType == ColourType::Palette) {
        const qsizetype size = chunks_.palette.size();
        // One to 256 entries of three bytes each: 768 bytes pass, 769 do not.
        if (size == 0 || size > 3 * 256 || size % 3 != 0)
            return damagedPng(QStringLiteral("its palette chunk is missing or of %1 bytes").arg(size));
    }
    // Must follow the palette check, as the number of entries is worked out from the palette's
    // size.
    chunks_.transparency = usableTransparency(chunks_, transparency_);
    // Moves the result out, so a walk serves for one stream and one call.
    return std::move(chunks_);
}

} // namespace

int ImageLayout::samplesPerPixel() const
{
    switch (colourType) {
    case ColourType::Rgb: return 3;
    case ColourType::GreyAlpha: return 2;
    case ColourType::Rgba: return 4;
    // Grey has one sample, and a palette pixel is a single index.
    default: return 1;
    }
}

Result<PngChunks> readPngChunks(QByteArrayView stream) { return ChunkWalk(stream).walk(); }

bool hasTransparency(const PngChunks& chunks)
{
    const ColourType type = chunks.layout.colourType;
    // Relies on finish() having emptied a transparency chunk that does not suit the colour type.
    return type == ColourType::GreyAlpha || type == ColourType::Rgba || !chunks.transparency.empty();
}

Error damagedPng(const QString& reason)
{
    return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded PNG stream is damaged: %1").arg(reason));
}

} // namespace kestrel::picture::png
