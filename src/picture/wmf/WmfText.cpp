/*
 * Turns metafile string bytes into Unicode and font records into Qt fonts at device size. Strings
 * pass through a decoder picked by character set, either whole or split into pieces that remember
 * their byte length. Fonts are built on demand and kept with their metrics, keyed by record and
 * pixel size. Both caches grow as new keys are asked for and drop nothing while their owner lives.
 */
#include "picture/wmf/WmfText.h"

#include <algorithm>
#include <cmath>

namespace kestrel::picture::wmf {

namespace {

enum Charset {
    Ansi = 0,
    Default = 1,
    Symbol = 2,
    Mac = 77,
    ShiftJis = 128,
    Hangul = 129,
    Gb2312 = 134,
    Big5 = 136,
    Greek = 161,
    Turkish = 162,
    Vietnamese = 163,
    Hebrew = 177,
    Arabic = 178,
    Baltic = 186,
    Russian = 204,
    Thai = 222,
    EastEurope = 238,
    Oem = 255,
};

// Larger glyphs than this are beyond any screen; the cap keeps a hostile height from asking
// the font engine for absurd sizes.
constexpr int kMaxPixelSize = 8192;

// Ansi, Default and any unlisted number fall through to windows-1252, so the result is never null.
const char* codecName(int charset)
{
    switch (charset) {
    case Symbol: return "ISO-8859-1"; // symbol fonts index their glyphs by the byte itself
    case Mac: return "macintosh";
    case ShiftJis: return "windows-31j";
    case Hangul: return "windows-949";
    case Gb2312: return "GBK";
    case Big5: return "Big5";
    case Greek: return "windows-1253";
    case Turkish: return "windows-1254";
    case Vietnamese: return "windows-1258";
    case Hebrew: return "windows-1255";
    case Arabic: return "windows-1256";
    case Baltic: return "windows-1257";
    case Russian: return "windows-1251";
    case Thai: return "windows-874";
    case EastEurope: return "windows-1250";
    case Oem: return "IBM437";
    default: return "windows-1252";
    }
}

// Tells whether a byte opens a two-byte character. Under ShiftJis, 0xB1 lies between the two
// ranges and stands alone; the single-byte sets have no lead bytes.
bool isLeadByte(int charset, std::uint8_t byte)
{
    switch (charset) {
    case ShiftJis: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case Hangul:
    case Gb2312:
    case Big5: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
    }
}

bool isAscii(QByteArrayView bytes)
{
    // Plain char may be signed, and without the cast 0x80 and above would compare as negative and
    // pass for ASCII.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return std::uint8_t(c) < 0x80; });
}

QFont::StyleHint styleHint(int pitchAndFamily)
{
    // The family sits in the high four bits and the pitch in the low ones, so 0x22 is masked to
    // 0x20, sans serif.
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return QFont::Serif;
    case 0x20: return QFont::SansSerif;
    case 0x30: return QFont::TypeWriter;
    case 0x40: return QFont::Cursive;
    case 0x50: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

QFont makeFont(const FontObject& font, int pixelSize)
{
    QFont qfont;
    if (!font.face.isEmpty())
        qfont.setFamilies({font.face});
    qfont.setStyleHint(styleHint(font.pitchAndFamily));
    qfont.setPixelSize(std::clamp(pixelSize, 1, kMaxPixelSize));
    // Weight 0 means unspecified and becomes normal, 400; the clamp keeps the rest within the 1 to
    // 1000 that QFont accepts.
    qfont.setWeight(QFont::Weight(std::clamp(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    qfont.setKerning(false); // the file's positions already are the ones its writer measured
    return qfont;
}

int roundedSize(double size)
{
    // Clamping comes before rounding so that a huge product cannot overflow the int; 0.3 becomes
    // 1.
    return int(std::lround(std::clamp(size, 1.0, double(kMaxPixelSize))));
}

} // namespace

QStringDecoder& TextDecoder::decoderFor(int charset)
{
    auto found = decoders_.find(charset);
    if (found == decoders_.end())
        found = decoders_.emplace(charset, QStringDecoder(codecName(charset))).first;
    // A string that ended in half a character leaves state behind, which would otherwise leak into
    // the next string decoded with this set.
    found->second.resetState();
    return found->second;
}

QString TextDecoder::decode(QByteArrayView bytes, int charset)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder& decoder = decoderFor(charset);
    // A codec can be unavailable in the Qt build at hand; Latin-1 then still gives one character
    // per byte.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

std::vector<TextPiece> TextDecoder::decodePieces(QByteArrayView bytes, int charset)
{
    std::vector<TextPiece> pieces;
    for (qsizetype i = 0; i < bytes.size();) {
        // A lead byte at the very end has no partner and is taken alone. ShiftJis bytes 41 82 A0
        // give pieces of 1 and 2 bytes.
        const bool pair = isLeadByte(charset, std::uint8_t(bytes[i])) && i + 1 < bytes.size();
        const int length = pair ? 2 : 1;
        pieces.push_back(TextPiece{decode(bytes.sliced(i, length), charset), length});
        i += length;
    }
    return pieces;
}

QString decodeFaceName(QByteArrayView bytes, int charset)
{
    TextDecoder decoder;
    return decoder.decode(bytes, charset);
}

const ResolvedFont& FontCache::atPixelSize(const FontObject& font, int pixelSize)
{
    // The key is the record's address, not its contents, so a record must stay alive and unchanged
    // as long as the cache is used.
    const auto key = std::make_tuple(&font, pixelSize);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        QFont qfont = makeFont(font, pixelSize);
        found = fonts_.emplace(key, ResolvedFont{qfont, QFontMetricsF(qfont)}).first;
    }
    return found->second;
}

const ResolvedFont& FontCache::resolve(const FontObject& font, double pixelsPerUnit)
{
    // Zero becomes -12, and a negative height is the em itself, so it needs no probe.
    const int height = font.height == 0 ? -kDefaultFontHeight : font.height;
    const double requested = std::abs(height) * pixelsPerUnit;
    if (height < 0)
        return atPixelSize(font, roundedSize(requested));
    // A positive height is the whole character cell; the em is the part of it the face gives it.
    const ResolvedFont& probe = atPixelSize(font, roundedSize(requested));
    const double cell = probe.metrics.ascent() + probe.metrics.descent();
    if (cell <= 0)
        return probe;
    // The probe shows how much of the cell the em takes: for 20 pixels requested and a 25 pixel
    // cell, 20 * 20 / 25 gives an em of 16.
    return atPixelSize(font, roundedSize(requested * probe.font.pixelSize() / cell));
}

} // namespace kestrel::picture::wmf
