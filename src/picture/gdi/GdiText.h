#pragma once

#include "picture/gdi/GdiDingbats.h"
#include "picture/gdi/GdiRecords.h"

#include <QByteArrayView>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringDecoder>

#include <map>
#include <tuple>
#include <vector>

namespace kestrel::picture::gdi {

// How a font's string bytes become text: by its character set or, for a symbol font the machine
// does not have, by the code points Unicode gives that font's characters.
struct TextEncoding {
    int charset = 0;
    const DingbatTable* dingbats = nullptr;
};

// One character of a string and the number of bytes it took, which is what per-character
// advances are counted in.
struct TextPiece {
    QString text;
    int bytes;
};

// Turns string bytes into text by a font's character set (double-byte sets included), keeping
// one decoder per character set for the whole playback.
class TextDecoder {
public:
    QString decode(QByteArrayView bytes, const TextEncoding& encoding);
    std::vector<TextPiece> decodePieces(QByteArrayView bytes, const TextEncoding& encoding);

private:
    QStringDecoder& decoderFor(int charset);

    std::map<int, QStringDecoder> decoders_;
};

// A font's face name, read by the font's own character set.
QString decodeFaceName(QByteArrayView bytes, int charset);

// The height, in logical units, of a font that leaves it to the device.
inline constexpr int kDefaultFontHeight = 12;

struct ResolvedFont {
    QFont font;
    QFontMetricsF metrics;
    TextEncoding encoding;
    // What a font's width is matched against, in pixels: the average its own table states, or
    // for a font without one the average that table would state.
    double averageCharWidth = 0;
};

// Fonts made at device size: a font record is resolved once per pixel size a playback needs,
// and no larger than `largestPixelSize`.
class FontCache {
public:
    explicit FontCache(int largestPixelSize) : largestPixelSize_(largestPixelSize) {}

    // `pixelsPerUnit` is the device height of one logical unit.
    const ResolvedFont& resolve(const FontObject& font, double pixelsPerUnit);

private:
    const ResolvedFont& atPixelSize(const FontObject& font, int pixelSize);
    bool isKnown(const QString& face);

    int roundedSize(double size) const;

    int largestPixelSize_;
    std::map<std::tuple<const FontObject*, int>, ResolvedFont> fonts_;
    std::map<QString, bool> knownFaces_;
};

} // namespace kestrel::picture::gdi
