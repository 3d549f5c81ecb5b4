#pragma once

#include <QRgb>
#include <QtGlobal>

#include <array>
#include <cstdint>

namespace kestrel::picture {

// Expands rows of 8-bit indexes into their palette's colours. Processors with AVX-512 byte
// permutes look up 64 indexes at once in the palette cut into planes of blue, green, red and
// alpha bytes; the others load each colour in turn.
class EightBitRows {
public:
    enum class Method { Portable, BytePermutes };

    // Whether this processor, and the system's saving of its registers, allow byte permutes.
    static bool bytePermutesAvailable();

    // Byte permutes where asked for and available (by default, wherever available); otherwise
    // the portable loop.
    explicit EightBitRows(const std::array<QRgb, 256>& palette, Method method = Method::BytePermutes);

    Method method() const { return method_; }

    void expandRow(const uchar* source, std::uint32_t* target, qint64 width) const;

private:
    const std::array<QRgb, 256>& palette_;
    Method method_;
    alignas(64) std::array<std::array<uchar, 256>, 4> planes_{};
};

} // namespace kestrel::picture
