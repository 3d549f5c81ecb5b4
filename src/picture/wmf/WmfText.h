#pragma once

#include "picture/wmf/WmfRecords.h"

#include <QByteArrayView>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringDecoder>

#include <map>
#include <tuple>
#include <vector>

namespace kestrel::picture::wmf {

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
    QString decode(QByteArrayView bytes, int charset);
    std::vector<TextPiece> decodePieces(QByteArrayView bytes, int charset);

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
};

// Fonts made at device size: a font record is resolved once per pixel size a playback needs.
class FontCache {
public:
    // `pixelsPerUnit` is the device height of one logical unit.
    const ResolvedFont& resolve(const FontObject& font, double pixelsPerUnit);

private:
    const ResolvedFont& atPixelSize(const FontObject& font, int pixelSize);

    std::map<std::tuple<const FontObject*, int>, ResolvedFont> fonts_;
};

} // namespace kestrel::picture::wmf
