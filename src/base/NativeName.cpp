/*
 * Converts file names between the system's bytes and QString without loss, and makes a separate
 * form for display. Decoding keeps valid UTF-8 sequences as text and turns each other byte into a
 * lone surrogate; encoding reverses exactly that mapping, so the two must change together. The
 * display form cannot be turned back into the file's name.
 */
#include "base/NativeName.h"

namespace kestrel {

namespace {

// Bytes 0x80 to 0xFF map onto this range in order, so 0xE9 is kept as U+DCE9.
constexpr char16_t kFirstKeptByte = 0xDC80;
constexpr char16_t kLastKeptByte = 0xDCFF;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none
// (overlong forms, surrogates and code points past U+10FFFF are not valid).
qsizetype validSequenceAt(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    // Narrowed for four lead bytes: 0xE0 and 0xF0 raise the lower end to shut out overlong forms,
    // 0xF4 lowers the upper end to stop at U+10FFFF, and 0xED does so to exclude surrogates.
    // Without the last, ED B2 80 would decode to U+DC80 and be confused with a kept byte.
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the name is never read past
    // it.
    if (at + length > bytes.size() || byte(1) < low || byte(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!isContinuation(byte(i)))
            return 0;
    }
    return length;
}

bool isKeptByte(QChar c) { return c.unicode() >= kFirstKeptByte && c.unicode() <= kLastKeptByte; }

} // namespace

QString nameFromNative(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        if (const qsizetype length = validSequenceAt(bytes, at)) {
            name += QString::fromUtf8(bytes.sliced(at, length));
            at += length;
        } else {
            // Bytes below 0x80 always form a sequence of length 1, so only 0x80 and above get here
            // and the subtraction cannot go negative.
            name += QChar(char16_t(kFirstKeptByte + (static_cast<unsigned char>(bytes[at]) - 0x80)));
            ++at;
        }
    }
    return name;
}

QByteArray nativeName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // After a high surrogate, a unit in this range is the second half of an ordinary
        // character, such as U+10080 stored as D800 DC80, and not a kept byte.
        if (!isKeptByte(name[i]) || (i > 0 && name[i - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(name).sliced(runStart, i - runStart).toUtf8();
        bytes += char(0x80 + (name[i].unicode() - kFirstKeptByte));
        runStart = i + 1;
    }
    bytes += QStringView(name).sliced(runStart).toUtf8();
    return bytes;
}

QString readableName(const QString& name)
{
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (isKeptByte(shown[i]) && !(i > 0 && shown[i - 1].isHighSurrogate()))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace kestrel
