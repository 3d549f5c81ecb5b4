/*
 * Turns rows of PNG samples into premultiplied 32-bit pixels, choosing the loop from the layout.
 * The constructor does the work common to all rows: it reads the transparent colour into key_ and,
 * for palette pictures and grey of at most 8 bits, fills colours_ with finished pixels. After that
 * convert() changes no state and only picks a route: table lookup, key comparison, one of two
 * tight 8-bit loops, or the general loop. The order of those tests matters, because the table
 * already has the key worked in while the last three loops ignore it.
 */
#include "picture/png/PngRows.h"

#include "picture/VectorClones.h"

#include <QtEndian>

namespace kestrel::picture::png {

namespace {

int sampleAt(const uchar* row, qsizetype index, int depth)
{
    if (depth == 16)
        return qFromBigEndian<quint16>(row + 2 * index);
    if (depth == 8)
        return row[index];
    const qsizetype bit = index * depth;
    // Small samples are packed from the high end of each byte. At depth 2, index 5 starts at bit
    // 10, so it is in byte 1, shifted down by 8 - 2 - 2 = 4 and masked with 3.
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
}

KESTREL_VECTOR_CLONES
void convertRgba8(const uchar* row, QRgb* pixels, qsizetype count)
{
    for (qsizetype x = 0; x < count; ++x, row += 4)
        pixels[x] = qPremultiply(qRgba(row[0], row[1], row[2], row[3]));
}

KESTREL_VECTOR_CLONES
void convertRgb8(const uchar* row, QRgb* pixels, qsizetype count)
{
    for (qsizetype x = 0; x < count; ++x, row += 3)
        pixels[x] = qRgb(row[0], row[1], row[2]);
}

void convertIndexed(const uchar* row, QRgb* pixels, qsizetype count, int depth, const std::array<QRgb, 256>& colours)
{
    for (qsizetype x = 0; x < count; ++x)
        pixels[x] = colours[std::size_t(sampleAt(row, x, depth))];
}

} // namespace

RowConverter::RowConverter(const PngChunks& chunks) : layout_(chunks.layout)
{
    const auto* key = reinterpret_cast<const uchar*>(chunks.transparency.data());
    // The size has to fit the colour type exactly. Otherwise key_ stays at -1, which no sample can
    // equal.
    if (layout_.colourType == ColourType::Grey && chunks.transparency.size() == 2)
        key_[0] = qFromBigEndian<quint16>(key);
    if (layout_.colourType == ColourType::Rgb && chunks.transparency.size() == 6) {
        for (int i = 0; i < 3; ++i)
            key_[std::size_t(i)] = qFromBigEndian<quint16>(key + 2 * i);
    }
    // The key must be read before this point, since fillGreyTable compares each value with it.
    if (layout_.colourType == ColourType::Palette)
        fillPaletteTable(chunks);
    else if (layout_.colourType == ColourType::Grey && layout_.bitDepth <= 8)
        fillGreyTable();
}

void RowConverter::fillGreyTable()
{
    const int largest = (1 << layout_.bitDepth) - 1;
    for (int value = 0; value <= largest; ++value) {
        // At depth 2 the largest value is 3, so 0, 1, 2 and 3 become 0, 85, 170 and 255.
        const int grey = value * 255 / largest;
        colours_[std::size_t(value)] = value == key_[0] ? 0 : qRgb(grey, grey, grey);
    }
}

void RowConverter::fillPaletteTable(const PngChunks& chunks)
{
    colours_.fill(qRgb(0, 0, 0));
    const auto* entries = reinterpret_cast<const uchar*>(chunks.palette.data());
    const auto* alphas = reinterpret_cast<const uchar*>(chunks.transparency.data());
    for (qsizetype i = 0; i < chunks.palette.size() / 3; ++i) {
        // The transparency chunk may be shorter than the palette; the entries after its end are
        // opaque.
        const int alpha = i < chunks.transparency.size() ? alphas[i] : 255;
        colours_[std::size_t(i)] = qPremultiply(qRgba(entries[3 * i], entries[3 * i + 1], entries[3 * i + 2], alpha));
    }
}

void RowConverter::convert(const uchar* row, QRgb* pixels, qsizetype count) const
{
    const bool keyed = key_[0] >= 0;
    // Must stay the same condition as the constructor's, or rows would be looked up in a table
    // that was never filled.
    const bool tabled = layout_.colourType == ColourType::Palette || (layout_.colourType == ColourType::Grey && layout_.bitDepth <= 8);
    if (tabled)
        convertIndexed(row, pixels, count, layout_.bitDepth, colours_);
    else if (keyed)
        convertKeyed(row, pixels, count);
    else if (layout_.bitDepth == 8 && layout_.colourType == ColourType::Rgba)
        convertRgba8(row, pixels, count);
    else if (layout_.bitDepth == 8 && layout_.colourType == ColourType::Rgb)
        convertRgb8(row, pixels, count);
    else
        convertWide(row, pixels, count);
}

// Grey or RGB rows with a transparent colour, compared in the stream's own sample values.
void RowConverter::convertKeyed(const uchar* row, QRgb* pixels, qsizetype count) const
{
    // Either 1 or 3, as a key is set only for grey and RGB, so three values are enough.
    const int samples = layout_.samplesPerPixel();
    const int depth = layout_.bitDepth;
    const int shift = depth - 8;
    for (qsizetype x = 0; x < count; ++x) {
        int values[3];
        bool isKey = true;
        for (int s = 0; s < samples; ++s) {
            values[s] = sampleAt(row, x * samples + s, depth);
            // Whole samples are compared: 0x1234 and 0x1235 share a high byte, yet only one of
            // them is the key.
            isKey = isKey && values[s] == key_[std::size_t(s)];
        }
        const int last = samples - 1;
        // With three samples the indexes are 0, 1 and 2; with one they are all 0, which repeats
        // the grey.
        pixels[x] = isKey ? 0 : qRgb(values[0] >> shift, values[last / 2] >> shift, values[last] >> shift);
    }
}

// What is left: grey of 16 bits, grey with alpha, and RGB or RGBA of 16 bits.
void RowConverter::convertWide(const uchar* row, QRgb* pixels, qsizetype count) const
{
    const int samples = layout_.samplesPerPixel();
    const int depth = layout_.bitDepth;
    const int shift = depth - 8;
    const bool alpha = samples == 2 || samples == 4;
    const int colours = alpha ? samples - 1 : samples;
    for (qsizetype x = 0; x < count; ++x) {
        const qsizetype first = x * samples;
        const int red = sampleAt(row, first, depth) >> shift;
        // Three colour samples give offsets 0, 1 and 2. A single one gives 0 for all three, and
        // its alpha, if there is one, follows at offset 1.
        const int green = sampleAt(row, first + (colours - 1) / 2, depth) >> shift;
        const int blue = sampleAt(row, first + colours - 1, depth) >> shift;
        const int opacity = alpha ? sampleAt(row, first + samples - 1, depth) >> shift : 255;
        pixels[x] = qPremultiply(qRgba(red, green, blue, opacity));
    }
}

} // namespace kestrel::picture::png
