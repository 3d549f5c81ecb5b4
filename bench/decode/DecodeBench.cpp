// Decoding bitmaps and icons from bytes in memory to a paint-ready image, beside Qt's reader
// (followed by its conversion to the same format) and the floors: a fresh image of the output
// size filled by memcpy, which any decoder returning a new image pays, page faults included;
// the same with the huge-page allocation our decoder uses for large images (so the decoding
// work itself shows); and a memcpy into a buffer already in use.
#include "BitmapWriter.h"
#include "picture/bmp/BmpDecoder.h"
#include "picture/bmp/EightBitRows.h"
#include "picture/bmp/ImageAllocation.h"
#include "picture/bmp/RowBands.h"
#include "picture/ico/IcoDecoder.h"
#include "support/RatioReport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <map>

using namespace kestrel::picture;
using namespace kestrel::picture::test;

namespace {

struct Input {
    std::string name;
    QByteArray bytes;
    QSize size;
    QImage::Format format;
    bool isIcon = false;
};

std::vector<QRgb> palette(int entries)
{
    std::vector<QRgb> colours;
    for (int i = 0; i < entries; ++i)
        colours.push_back(qRgb(i * 37 % 256, i * 91 % 256, i * 53 % 256));
    return colours;
}

// A value per pixel that changes often enough to defeat any shortcut in a decoder.
std::uint32_t patternAt(int x, int y)
{
    return std::uint32_t(x * 7 + y * 13 + (x ^ y));
}

QByteArray packedRows(int width, int height, int bitCount)
{
    const int stride = (width * bitCount + 31) / 32 * 4;
    QByteArray bits(qsizetype(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uchar*>(bits.data()) + qsizetype(y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t value = patternAt(x, y);
            if (bitCount < 8) {
                const int shift = 8 - bitCount - (x * bitCount) % 8;
                row[x * bitCount / 8] |= uchar((value & ((1u << bitCount) - 1)) << shift);
            } else {
                for (int b = 0; b < bitCount / 8; ++b)
                    row[x * bitCount / 8 + b] = uchar(value >> (8 * b));
            }
        }
    }
    return bits;
}

// Rows of a run of 12 pixels, then a literal of 6, the mix a drawing program writes. A literal
// holds a byte per pixel in RLE8 and a nibble per pixel in RLE4 (whose runs alternate the two
// indexes of their byte); either is padded to 16 bits.
QByteArray runLengthRows(int width, int height, int bitsPerPixel)
{
    QByteArray bits;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            const int run = std::min(12, width - x);
            bits.append(char(run)).append(char(patternAt(x, y)));
            x += run;
            const int literal = std::min(6, width - x);
            if (literal >= 3) {
                bits.append(char(0)).append(char(literal));
                const int pixelsPerByte = 8 / bitsPerPixel;
                const int bytes = (literal + pixelsPerByte - 1) / pixelsPerByte;
                for (int i = 0; i < bytes; ++i)
                    bits.append(char(patternAt(x + pixelsPerByte * i, y)));
                if (bytes % 2)
                    bits.append(char(0));
                x += literal;
            }
        }
        bits.append(char(0)).append(char(0));
    }
    return bits.append(char(0)).append(char(1));
}

std::vector<Input> bitmapInputs(int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const QSize dimensions(width, height);
    const auto bitmap = [&](std::string kind, DibLayout layout) {
        return Input{kind + "/" + size, bmpFile(layout), dimensions, QImage::Format_RGB32};
    };
    return {
        bitmap("1-bit", {width, height, 1, 0, palette(2), {}, 0, packedRows(width, height, 1)}),
        bitmap("4-bit", {width, height, 4, 0, palette(16), {}, 0, packedRows(width, height, 4)}),
        bitmap("8-bit", {width, height, 8, 0, palette(256), {}, 0, packedRows(width, height, 8)}),
        bitmap("RLE8", {width, height, 8, 1, palette(256), {}, 0, runLengthRows(width, height, 8)}),
        bitmap("RLE4", {width, height, 4, 2, palette(16), {}, 0, runLengthRows(width, height, 4)}),
        bitmap("16-bit 565", {width, height, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, 0, packedRows(width, height, 16)}),
        bitmap("24-bit", {width, height, 24, 0, {}, {}, 0, packedRows(width, height, 24)}),
        bitmap("32-bit bit-fields", {width, height, 32, 3, {}, {0x00FF0000, 0x0000FF00, 0x000000FF}, 0,
                                     packedRows(width, height, 32)}),
    };
}

// Square 32-bit pixels whose alpha runs through every value, as icons' alpha entries have.
QByteArray gradedAlphaRows(int side)
{
    QByteArray pixels = packedRows(side, side, 32);
    for (qsizetype i = 3; i < pixels.size(); i += 4)
        pixels[i] = char(i / 4 % 256);
    return pixels;
}

IconImage alphaEntry(int side)
{
    const QByteArray mask(qsizetype((side + 31) / 32 * 4) * side, 0);
    return {std::uint8_t(side % 256), std::uint8_t(side % 256), 1, 32,
            packedDib({side, 2 * side, 32, 0, {}, {}, 0, gradedAlphaRows(side) + mask}), -1};
}

// The same pixels as a PNG stream (written by Qt), the form large entries usually take.
IconImage pngEntry(int side)
{
    const QByteArray rows = gradedAlphaRows(side);
    const QImage image(reinterpret_cast<const uchar*>(rows.constData()), side, side, side * 4, QImage::Format_ARGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {std::uint8_t(side % 256), std::uint8_t(side % 256), 1, 32, png, -1};
}

Input iconInput(std::string name, const std::vector<IconImage>& entries, int largestSide)
{
    return {std::move(name), iconFile(entries), QSize(largestSide, largestSide), QImage::Format_ARGB32_Premultiplied, true};
}

// An icon of 32-bit entries from 16 to 256 pixels with graded alpha, each with its AND mask;
// then one 48-pixel entry of that kind alone, and one 256-pixel PNG entry alone.
std::vector<Input> iconInputs()
{
    std::vector<IconImage> sizes;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        sizes.push_back(alphaEntry(side));
    return {iconInput("icon 16-256", sizes, 256), iconInput("icon 48 32-bit alpha", {alphaEntry(48)}, 48),
            iconInput("icon 256 PNG", {pngEntry(256)}, 256)};
}

// `bands` 0 lets the picture's size choose how many cores decode it, 1 keeps it on one.
QImage decodeWithOurs(const Input& input, int bands)
{
    DecodeLimits limits;
    limits.decodeBands = bands;
    if (input.isIcon) {
        const kestrel::Result<Picture> picture = decodeIcon(input.bytes, limits);
        return picture ? picture->image() : QImage();
    }
    kestrel::Result<QImage> image = decodeBmp(input.bytes, limits);
    return image ? std::move(image).value() : QImage();
}

void decodeOurs(benchmark::State& state, const Input& input, int bands)
{
    for (auto _ : state) {
        const QImage image = decodeWithOurs(input, bands);
        if (image.size() != input.size || image.format() != input.format)
            state.SkipWithError("our decoder gave another size or format");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void decodeQt(benchmark::State& state, const Input& input)
{
    QByteArray bytes = input.bytes;
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Qt starts with the first entry of an icon; ours shows the largest, so read that one.
        if (reader.imageCount() > 1)
            reader.jumpToImage(reader.imageCount() - 1);
        const QImage image = reader.read().convertToFormat(input.format);
        if (image.size() != input.size)
            state.SkipWithError("Qt's reader gave another size");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The floors' source, written before timing: an image never written reads the kernel's shared
// zero page, which turns a copy into a store alone and makes the floor swing between runs.
QImage writtenSource(const Input& input)
{
    QImage source(input.size, input.format);
    source.fill(0xFF8040C0u);
    return source;
}

void freshImageFloor(benchmark::State& state, const Input& input)
{
    const QImage source = writtenSource(input);
    for (auto _ : state) {
        QImage image(input.size, input.format);
        std::memcpy(image.bits(), source.constBits(), std::size_t(source.sizeInBytes()));
        benchmark::DoNotOptimize(image.constBits());
    }
}

void hugePageFloor(benchmark::State& state, const Input& input)
{
    const QImage source = writtenSource(input);
    for (auto _ : state) {
        QImage image = allocateImage(input.size.width(), input.size.height(), input.format);
        std::memcpy(image.bits(), source.constBits(), std::size_t(source.sizeInBytes()));
        benchmark::DoNotOptimize(image.constBits());
    }
}

void warmBufferFloor(benchmark::State& state, const Input& input)
{
    const QImage source = writtenSource(input);
    QImage target(input.size, input.format);
    for (auto _ : state) {
        std::memcpy(target.bits(), source.constBits(), std::size_t(source.sizeInBytes()));
        benchmark::DoNotOptimize(target.constBits());
        benchmark::ClobberMemory();
    }
}

constexpr int kRowsWidth = 4000;
constexpr int kRowsHeight = 3000;

// Times `writeRow(y, pixels)` over every row of a fresh image of the large size, on one core or
// in the bands a decode of that size uses.
template <typename RowWriter>
void timeFreshRows(benchmark::State& state, int bands, RowWriter writeRow)
{
    const RowBands split(kRowsHeight, qint64(kRowsWidth) * kRowsHeight, bands);
    for (auto _ : state) {
        QImage image = allocateImage(kRowsWidth, kRowsHeight, QImage::Format_RGB32);
        auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
        split.run([&](int band) {
            for (qint64 y = split.start(band); y < split.start(band + 1); ++y)
                writeRow(y, pixels + y * kRowsWidth);
        });
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The 8-bit row loop alone, by one method: whether the byte permutes pay beside the portable
// loop where the rows are bound by the stores.
void expand8BitRows(benchmark::State& state, EightBitRows::Method method, int bands)
{
    const QByteArray indexes = packedRows(kRowsWidth, kRowsHeight, 8);
    std::array<QRgb, 256> colours{};
    std::ranges::copy(palette(256), colours.begin());
    const EightBitRows rows(colours, method);
    if (rows.method() != method) {
        state.SkipWithError("this processor has no AVX-512 byte permutes");
        return;
    }
    const auto* source = reinterpret_cast<const uchar*>(indexes.constData());
    timeFreshRows(state, bands, [&](qint64 y, std::uint32_t* row) { rows.expandRow(source + y * kRowsWidth, row, kRowsWidth); });
}

// The store floor: the same rows filled with one colour, the least a decoder writing a fresh
// image pays.
void fillRows(benchmark::State& state, int bands)
{
    timeFreshRows(state, bands, [](qint64, std::uint32_t* row) { std::fill_n(row, kRowsWidth, 0xFF8040C0u); });
}

void register8BitRows(std::vector<bench::Ratio>& ratios)
{
    for (const auto& [label, bands] : {std::pair<std::string, int>{"one core", 1}, {"bands", 0}}) {
        const std::string portable = "8-bit rows/portable, " + label;
        const std::string permutes = "8-bit rows/byte permutes, " + label;
        const std::string floor = "8-bit rows/store floor, " + label;
        benchmark::RegisterBenchmark(portable.c_str(), expand8BitRows, EightBitRows::Method::Portable, bands);
        benchmark::RegisterBenchmark(permutes.c_str(), expand8BitRows, EightBitRows::Method::BytePermutes, bands);
        benchmark::RegisterBenchmark(floor.c_str(), fillRows, bands);
        ratios.push_back({"8-bit rows, " + label + ": byte permutes / portable", permutes, portable, 0.9});
        ratios.push_back({"8-bit rows, " + label + ": byte permutes / store floor", permutes, floor, 1.1});
    }
}

void registerInput(const Input& input)
{
    benchmark::RegisterBenchmark((input.name + "/ours").c_str(), decodeOurs, input, 0);
    benchmark::RegisterBenchmark((input.name + "/ours on one core").c_str(), decodeOurs, input, 1);
    benchmark::RegisterBenchmark((input.name + "/qt").c_str(), decodeQt, input);
    benchmark::RegisterBenchmark((input.name + "/fresh floor").c_str(), freshImageFloor, input);
    benchmark::RegisterBenchmark((input.name + "/huge-page floor").c_str(), hugePageFloor, input);
    benchmark::RegisterBenchmark((input.name + "/warm floor").c_str(), warmBufferFloor, input);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv); // Qt's image plugins need an application
    std::vector<bench::Ratio> ratios;
    for (const Input& input : bitmapInputs(4000, 3000)) {
        registerInput(input);
        // On one core, run-length data plays onto the image a run at a time: it should cost
        // little more than filling the same image. On four, the rows in bands beat one core's
        // copy of the image.
        const bool runLength = input.name.starts_with("RLE");
        ratios.push_back({input.name + ": one core / huge-page floor", input.name + "/ours on one core",
                          input.name + "/huge-page floor", runLength ? 1.1 : 1.3});
        ratios.push_back({input.name + ": ours / fresh floor", input.name + "/ours", input.name + "/fresh floor", 0.6});
        ratios.push_back({input.name + ": ours / huge-page floor", input.name + "/ours", input.name + "/huge-page floor", 0.6});
    }
    register8BitRows(ratios);
    // Four bands against one core around the size from which threads decode: the smallest size
    // where the bands pay (a ratio below 1) is where that size is set.
    for (const int side : {768, 1024, 1448}) {
        for (const Input& input : bitmapInputs(side, side)) {
            if (!input.name.starts_with("24-bit") && !input.name.starts_with("RLE8") && !input.name.starts_with("1-bit"))
                continue;
            benchmark::RegisterBenchmark((input.name + "/in four bands").c_str(), decodeOurs, input, 4);
            benchmark::RegisterBenchmark((input.name + "/ours on one core").c_str(), decodeOurs, input, 1);
            ratios.push_back({input.name + ": four bands / one core", input.name + "/in four bands",
                              input.name + "/ours on one core", 1.0});
        }
    }
    for (const Input& input : bitmapInputs(640, 480)) {
        registerInput(input);
        ratios.push_back({input.name + ": ours / Qt", input.name + "/ours", input.name + "/qt", 1.0 / 3});
    }
    const std::map<std::string, double> iconGoals = {
        {"icon 16-256", 1.0}, {"icon 48 32-bit alpha", 0.5}, {"icon 256 PNG", 0.8}};
    for (const Input& icon : iconInputs()) {
        registerInput(icon);
        ratios.push_back({icon.name + ": ours / Qt", icon.name + "/ours", icon.name + "/qt", iconGoals.at(icon.name)});
    }
    return bench::runWithRatios(argc, argv, ratios);
}
