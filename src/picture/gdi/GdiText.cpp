#include "picture/gdi/GdiText.h"

#include <QFontInfo>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrel::picture::gdi {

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
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return std::uint8_t(c) < 0x80; });
}

QFont::StyleHint styleHint(int pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return QFont::Serif;
    case 0x20: return QFont::SansSerif;
    case 0x30: return QFont::TypeWriter;
    case 0x40: return QFont::Cursive;
    case 0x50: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

// What fontconfig gives for a face it does not know.
const QString& fallbackFamily()
{
    static const QString family = [] {
        QFont unknown;
        unknown.setFamilies({QStringLiteral("Kestrel Face That Is Nowhere")});
        return QFontInfo(unknown).family();
    }();
    return family;
}

// A face is known when fontconfig resolves it to a font of its own or to a substitute for it
// (the metric-compatible ones the set-up installs), rather than to its general fallback.
bool isKnownFace(const QString& face)
{
    if (face.isEmpty())
        return false;
    QFont probe;
    probe.setFamilies({face});
    const QString resolved = QFontInfo(probe).family();
    return resolved != fallbackFamily() || resolved.startsWith(face, Qt::CaseInsensitive);
}

// Fonts with the code points of the symbol fonts' characters, in order of preference.
const QStringList& dingbatFamilies()
{
    static const QStringList families = {QStringLiteral("Symbola"), QStringLiteral("Noto Sans Symbols2"),
                                         QStringLiteral("DejaVu Sans")};
    return families;
}

QFont makeFont(const FontObject& font, bool knownFace, const TextEncoding& encoding, int pixelSize)
{
    QFont qfont;
    if (encoding.dingbats)
        qfont.setFamilies(dingbatFamilies());
    else if (!font.face.isEmpty())
        qfont.setFamilies({font.face});
    // With any style hint fontconfig passes over the substitutes of a named face, so the hint
    // chooses only for a face the machine does not know.
    if (!knownFace && !encoding.dingbats)
        qfont.setStyleHint(styleHint(font.pitchAndFamily));
    qfont.setPixelSize(pixelSize);
    qfont.setWeight(QFont::Weight(std::clamp(font.weight == 0 ? 400 : font.weight, 1, 1000)));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    qfont.setKerning(false); // the file's positions already are the ones its writer measured
    return qfont;
}

QString dingbatText(QByteArrayView bytes, const DingbatTable& table)
{
    std::u32string codePoints;
    codePoints.reserve(bytes.size());
    for (char byte : bytes) {
        const std::uint8_t code = std::uint8_t(byte);
        codePoints.push_back(code < 0x20 ? char32_t(code) : table[code - 0x20]);
    }
    return QString::fromUcs4(codePoints.data(), qsizetype(codePoints.size()));
}

// The average of the lowercase letters and the space, weighted by how often English text uses
// them: what the classic fonts' tables state, and so the same for a metric-compatible substitute.
double weightedAverageWidth(const QFontMetricsF& metrics)
{
    static constexpr int letterWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20,
                                              56, 56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2};
    double sum = 166 * metrics.horizontalAdvance(QLatin1Char(' '));
    for (int i = 0; i < 26; ++i)
        sum += letterWeights[i] * metrics.horizontalAdvance(QLatin1Char(char('a' + i)));
    return sum / 1000;
}

// The average character width of the font's OS/2 table, in pixels; 0 when it has none.
double statedAverageWidth(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    if (os2.size() < 4 || head.size() < 20)
        return 0;
    const double unitsPerEm = qFromBigEndian<quint16>(head.constData() + 18);
    const double average = qFromBigEndian<qint16>(os2.constData() + 2);
    return unitsPerEm > 0 && average > 0 ? average * raw.pixelSize() / unitsPerEm : 0;
}

double averageCharWidth(const QFont& font, const QFontMetricsF& metrics)
{
    const double stated = statedAverageWidth(font);
    return stated > 0 ? stated : weightedAverageWidth(metrics);
}

} // namespace

QStringDecoder& TextDecoder::decoderFor(int charset)
{
    auto found = decoders_.find(charset);
    if (found == decoders_.end())
        found = decoders_.emplace(charset, QStringDecoder(codecName(charset))).first;
    found->second.resetState();
    return found->second;
}

QString TextDecoder::decode(QByteArrayView bytes, const TextEncoding& encoding)
{
    if (encoding.dingbats)
        return dingbatText(bytes, *encoding.dingbats);
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder& decoder = decoderFor(encoding.charset);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

std::vector<TextPiece> TextDecoder::decodePieces(QByteArrayView bytes, const TextEncoding& encoding)
{
    std::vector<TextPiece> pieces;
    for (qsizetype i = 0; i < bytes.size();) {
        const bool pair = isLeadByte(encoding.charset, std::uint8_t(bytes[i])) && i + 1 < bytes.size();
        const int length = pair ? 2 : 1;
        pieces.push_back(TextPiece{decode(bytes.sliced(i, length), encoding), length});
        i += length;
    }
    return pieces;
}

QString decodeFaceName(QByteArrayView bytes, int charset)
{
    TextDecoder decoder;
    return decoder.decode(bytes, TextEncoding{charset});
}

const ResolvedFont& FontCache::atPixelSize(const FontObject& font, int pixelSize)
{
    const auto key = std::make_tuple(&font, pixelSize);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        const bool known = isKnown(font.face);
        const TextEncoding encoding{font.charset, known ? nullptr : dingbatTable(font.face)};
        QFont qfont = makeFont(font, known, encoding, pixelSize);
        const QFontMetricsF metrics(qfont);
        found = fonts_.emplace(key, ResolvedFont{qfont, metrics, encoding, averageCharWidth(qfont, metrics)}).first;
    }
    return found->second;
}

bool FontCache::isKnown(const QString& face)
{
    auto found = knownFaces_.find(face);
    if (found == knownFaces_.end())
        found = knownFaces_.emplace(face, isKnownFace(face)).first;
    return found->second;
}

int FontCache::roundedSize(double size) const
{
    return int(std::lround(std::clamp(size, 1.0, double(largestPixelSize_))));
}

const ResolvedFont& FontCache::resolve(const FontObject& font, double pixelsPerUnit)
{
    const int height = font.height == 0 ? -kDefaultFontHeight : font.height;
    const double requested = std::abs(height) * pixelsPerUnit;
    if (height < 0)
        return atPixelSize(font, roundedSize(requested));
    // A positive height is the whole character cell; the em is the part of it the face gives it.
    const ResolvedFont& probe = atPixelSize(font, roundedSize(requested));
    const double cell = probe.metrics.ascent() + probe.metrics.descent();
    if (cell <= 0)
        return probe;
    return atPixelSize(font, roundedSize(requested * probe.font.pixelSize() / cell));
}

} // namespace kestrel::picture::gdi
