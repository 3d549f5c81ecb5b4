/*
 * Puts enhanced metafiles together in memory. The drawing, object, text and comment calls turn
 * their arguments into 32-bit fields and pass them to record(), which appends type, size and
 * fields to one byte array, so the order of calls is the order in which a player meets the
 * records. They return the writer, so calls can be chained. bytes() comes last: the header's total
 * size and record count are known only then, and it goes in front of a copy of the records.
 * Arguments are not checked.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kestrel::picture::test {

// Builds small enhanced metafiles record by record, for fixtures that show one fault each and
// for the benchmark's generated picture. The default reference device has 10 pixels a
// millimetre and a frame of 1200 x 900 of its pixels, so a picture drawn at 1200 x 900 shows one
// pixel per logical unit.
class EmfWriter {
public:
    // The record types used, by the names the format gives them.
    enum RecordType : std::uint32_t {
        EMR_HEADER = 1, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5, EMR_SETWINDOWEXTEX = 9,
        EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_EOF = 14,
        EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETTEXTALIGN = 22,
        EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27, EMR_SETMETARGN = 28,
        EMR_EXCLUDECLIPRECT = 29, EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
        EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
        EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ANGLEARC = 41, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43,
        EMR_PIE = 47, EMR_LINETO = 54, EMR_SETARCDIRECTION = 57, EMR_BEGINPATH = 59, EMR_ENDPATH = 60,
        EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64, EMR_WIDENPATH = 66,
        EMR_SELECTCLIPPATH = 67, EMR_COMMENT = 70, EMR_FILLRGN = 71, EMR_EXTSELECTCLIPRGN = 75, EMR_BITBLT = 76,
        EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84, EMR_POLYGON16 = 86,
        EMR_POLYPOLYGON16 = 91, EMR_EXTCREATEPEN = 95, EMR_SMALLTEXTOUT = 108, EMR_ALPHABLEND = 114,
        EMR_TRANSPARENTBLT = 116, EMR_GRADIENTFILL = 118,
    };
    // An object index with the top bit set names a stock object of the system, not a slot filled
    // by brush(), pen() or font(); kNullBrush comes to 0x80000005.
    static constexpr std::uint32_t kStock = 0x80000000;
    static constexpr std::uint32_t kNullBrush = kStock | 5;
    static constexpr std::uint32_t kNullPen = kStock | 8;

    // The reference device has `devicePixels` over the frame's millimetres: 10 a millimetre unless given.
    explicit EmfWriter(int handles = 8, QSize frameMm = QSize(120, 90), QSize devicePixels = QSize())
        : handles_(handles), frameMm_(frameMm), device_(devicePixels.isEmpty() ? frameMm * 10 : devicePixels)
    {
    }

    // The float's bit pattern, not its rounded value: f(1) is 0x3F800000.
    static std::uint32_t f(float value) { return std::bit_cast<std::uint32_t>(value); }
    // Red goes in the lowest byte, the reverse of QRgb, and alpha is dropped: 0xFFDC0000 becomes
    // 0x000000DC.
    static std::uint32_t colour(QRgb rgb) { return std::uint32_t(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16)); }

    // A record of 32-bit fields.
    EmfWriter& record(std::uint32_t type, const std::vector<std::uint32_t>& values)
    {
        put32(records_, type);
        // The size includes the eight bytes of type and size: rectangle() has four fields, so it
        // states 8 + 16 = 24.
        put32(records_, std::uint32_t(8 + 4 * values.size()));
        for (std::uint32_t value : values)
            put32(records_, value);
        ++count_;
        return *this;
    }

    // Bytes as they are, for records whose size field does not match their content.
    EmfWriter& raw(const QByteArray& bytes)
    {
        // The bytes must bring their own type and size, and count_ stays as it was.
        records_ += bytes;
        return *this;
    }

    // Creating an object does not select it: select() with the same index has to follow before
    // shapes use it.
    EmfWriter& brush(std::uint32_t index, QRgb rgb) { return record(EMR_CREATEBRUSHINDIRECT, {index, 0, colour(rgb), 0}); }
    EmfWriter& pen(std::uint32_t index, QRgb rgb, int width, std::uint32_t style = 0)
    {
        return record(EMR_CREATEPEN, {index, style, std::uint32_t(width), 0, colour(rgb)});
    }
    EmfWriter& select(std::uint32_t index) { return record(EMR_SELECTOBJECT, {index}); }
    EmfWriter& rectangle(QRect r) { return record(EMR_RECTANGLE, corners(r)); }
    EmfWriter& ellipse(QRect r) { return record(EMR_ELLIPSE, corners(r)); }
    EmfWriter& moveTo(QPoint p) { return record(EMR_MOVETOEX, {std::uint32_t(p.x()), std::uint32_t(p.y())}); }
    EmfWriter& lineTo(QPoint p) { return record(EMR_LINETO, {std::uint32_t(p.x()), std::uint32_t(p.y())}); }
    // The floats come first and the fields of `mode` after them, as EMR_MODIFYWORLDTRANSFORM wants
    // its matrix and mode; EMR_SETWORLDTRANSFORM takes the matrix alone.
    EmfWriter& transform(std::uint32_t type, std::initializer_list<float> m, std::vector<std::uint32_t> mode = {})
    {
        std::vector<std::uint32_t> values;
        for (float value : m)
            values.push_back(f(value));
        values.insert(values.end(), mode.begin(), mode.end());
        return record(type, values);
    }

    // A polygon of 32-bit or 16-bit points.
    EmfWriter& polygon(const std::vector<QPoint>& points, bool wide = true)
    {
        // Four zeros for the bounds, then the number of points, not of fields.
        std::vector<std::uint32_t> values = {0, 0, 0, 0, std::uint32_t(points.size())};
        if (wide) {
            for (const QPoint& p : points)
                values.insert(values.end(), {std::uint32_t(p.x()), std::uint32_t(p.y())});
            return record(EMR_POLYGON, values);
        }
        // Points are taken in pairs, but each fills one field of its own, x in the low half and y
        // in the high. The cast to 16 bits keeps a negative x out of the upper half: -1 becomes
        // 0xFFFF. Three points make 8 + 20 + 12 = 40 bytes, where the wide form takes 52.
        for (qsizetype i = 0; i < qsizetype(points.size()); i += 2) {
            const QPoint a = points[std::size_t(i)];
            const QPoint b = i + 1 < qsizetype(points.size()) ? points[std::size_t(i + 1)] : QPoint();
            values.push_back(std::uint32_t(std::uint16_t(a.x()) | (std::uint16_t(a.y()) << 16)));
            if (i + 1 < qsizetype(points.size()))
                values.push_back(std::uint32_t(std::uint16_t(b.x()) | (std::uint16_t(b.y()) << 16)));
        }
        return record(EMR_POLYGON16, values);
    }

    EmfWriter& font(std::uint32_t index, int height, const QString& face, int weight = 400)
    {
        std::vector<std::uint32_t> values = {index, std::uint32_t(height), 0, 0, 0, std::uint32_t(weight), 0, 0};
        // The face is a fixed field of 32 UTF-16 units, filled up with zeros or cut, so the record
        // is 8 + 32 + 64 = 104 bytes whatever the name. A name of 32 units or more has no closing
        // zero.
        appendUtf16(values, face.leftJustified(32, QChar(0)).left(32));
        return record(EMR_EXTCREATEFONTINDIRECTW, values);
    }

    // ExtTextOutW at `at`, with per-character advances when given.
    EmfWriter& text(QPoint at, const QString& text, const std::vector<int>& advances = {}, std::uint32_t options = 0,
                    QRect box = QRect())
    {
        // Offsets count from the start of the record: type, size and 17 fields precede the string,
        // 8 + 68 = 76. A field added before the string changes this number.
        const std::uint32_t stringOffset = 76;
        // Rounded up to whole fields, as appendUtf16() writes them: three characters take 6 bytes
        // but fill 8, so their advances begin at 84.
        const std::uint32_t stringBytes = std::uint32_t((text.size() * 2 + 3) / 4 * 4);
        std::vector<std::uint32_t> values = {0, 0, 0, 0, 1, f(1), f(1), std::uint32_t(at.x()), std::uint32_t(at.y()),
                                             std::uint32_t(text.size()), stringOffset, options};
        const std::vector<std::uint32_t> rect = box.isNull() ? std::vector<std::uint32_t>{0, 0, 0, 0} : corners(box);
        values.insert(values.end(), rect.begin(), rect.end());
        // Zero stands for no advances. Nothing here compares the number of advances with the
        // length of the text.
        values.push_back(advances.empty() ? 0 : stringOffset + stringBytes);
        appendUtf16(values, text);
        for (int advance : advances)
            values.push_back(std::uint32_t(advance));
        return record(EMR_EXTTEXTOUTW, values);
    }

    // `image` as a 24-bit bottom-up DIB, stretched into `destination` by a source copy.
    EmfWriter& stretchDib(QRect destination, const QImage& image)
    {
        const QByteArray bits = dibBits(image);
        // Type, size and the 18 fields below make 80 bytes. The 40-byte bitmap header starts there
        // and the pixels follow at 120.
        const std::uint32_t headerOffset = 80;
        std::vector<std::uint32_t> values = {0, 0, 0, 0, std::uint32_t(destination.x()), std::uint32_t(destination.y()),
                                             0, 0, std::uint32_t(image.width()), std::uint32_t(image.height()),
                                             headerOffset, 40, headerOffset + 40, std::uint32_t(bits.size()), 0,
                                             0x00CC0020, std::uint32_t(destination.width()),
                                             std::uint32_t(destination.height())};
        // A positive height means that the bottom row comes first, which is the order dibBits()
        // writes. The plane count and the 24 bits share one field.
        const std::vector<std::uint32_t> header = {40, std::uint32_t(image.width()), std::uint32_t(image.height()),
                                                   1u | (24u << 16), 0, std::uint32_t(bits.size()), 0, 0, 0, 0};
        values.insert(values.end(), header.begin(), header.end());
        // Reading four bytes at a time cannot run past the end, because dibBits() pads every row
        // to a multiple of four.
        for (qsizetype i = 0; i < bits.size(); i += 4)
            values.push_back(std::uint32_t(std::uint8_t(bits[i])) | (std::uint32_t(std::uint8_t(bits[i + 1])) << 8) |
                             (std::uint32_t(std::uint8_t(bits[i + 2])) << 16) |
                             (std::uint32_t(std::uint8_t(bits[i + 3])) << 24));
        return record(EMR_STRETCHDIBITS, values);
    }

    // A comment record with its data.
    EmfWriter& comment(const QByteArray& data)
    {
        // The field states the length without padding. Five bytes of data state 5, gain (4 - 1) %
        // 4 = 3 zeros, and make a record of 8 + 4 + 8 = 20 bytes. The outer % 4 keeps a length of
        // 8 from gaining four.
        std::vector<std::uint32_t> values = {std::uint32_t(data.size())};
        const QByteArray padded = data + QByteArray((4 - data.size() % 4) % 4, '\0');
        for (qsizetype i = 0; i < padded.size(); i += 4)
            values.push_back(std::uint32_t(std::uint8_t(padded[i])) | (std::uint32_t(std::uint8_t(padded[i + 1])) << 8) |
                             (std::uint32_t(std::uint8_t(padded[i + 2])) << 16) |
                             (std::uint32_t(std::uint8_t(padded[i + 3])) << 24));
        return record(EMR_COMMENT, values);
    }

    // Right and bottom are x + width and y + height, one more than QRect::right() and bottom():
    // QRect(400, 0, 300, 300) gives 400, 0, 700, 300.
    static std::vector<std::uint32_t> corners(QRect r)
    {
        return {std::uint32_t(r.x()), std::uint32_t(r.y()), std::uint32_t(r.x() + r.width()), std::uint32_t(r.y() + r.height())};
    }

    QByteArray bytes(bool withEnd = true) const
    {
        QByteArray body = records_;
        if (withEnd) {
            // The cast gives the list one element type, without which it could not be deduced. The
            // end record has no palette and repeats its size of 20 in its last field.
            for (std::uint32_t value : {std::uint32_t(EMR_EOF), 20u, 0u, 16u, 20u})
                put32(body, value);
        }
        QByteArray file;
        const int width = device_.width();
        const int height = device_.height();
        // The bounds are inclusive, so a device 1200 pixels wide ends at 1199, and the frame is in
        // hundredths of a millimetre, 12000 for 120. The file size adds this header's 88 bytes to
        // the body; count_ + 2 adds the header and the end record.
        for (std::uint32_t value : {std::uint32_t(EMR_HEADER), 88u, 0u, 0u, std::uint32_t(width - 1), std::uint32_t(height - 1),
                                    0u, 0u, std::uint32_t(frameMm_.width() * 100), std::uint32_t(frameMm_.height() * 100),
                                    0x464D4520u, 0x10000u, std::uint32_t(88 + body.size()), std::uint32_t(count_ + 2)})
            put32(file, value);
        put32(file, std::uint32_t(handles_)); // the handle count, then the reserved half
        for (std::uint32_t value : {0u, 0u, 0u, std::uint32_t(width), std::uint32_t(height),
                                    std::uint32_t(frameMm_.width()), std::uint32_t(frameMm_.height())})
            put32(file, value);
        return file + body;
    }

private:
    static void put32(QByteArray& out, std::uint32_t value)
    {
        // Least significant byte first on any host, as the format stores its numbers.
        for (int shift = 0; shift < 32; shift += 8)
            out.append(char((value >> shift) & 0xFF));
    }

    static void appendUtf16(std::vector<std::uint32_t>& values, const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); i += 2) {
            // The first unit goes in the low half, so that put32() writes the units in reading
            // order. An odd length leaves the last high half zero.
            const std::uint32_t low = text[i].unicode();
            const std::uint32_t high = i + 1 < text.size() ? text[i + 1].unicode() : 0;
            values.push_back(low | (high << 16));
        }
    }

    static QByteArray dibBits(const QImage& image)
    {
        QByteArray bits;
        // Five pixels take 15 bytes and need 1 more to reach a multiple of four; four pixels take
        // 12 and need none.
        const int padding = (4 - image.width() * 3 % 4) % 4;
        for (int y = image.height() - 1; y >= 0; --y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                bits.append(char(qBlue(pixel))).append(char(qGreen(pixel))).append(char(qRed(pixel)));
            }
            bits.append(QByteArray(padding, '\0'));
        }
        return bits;
    }

    int handles_;
    QSize frameMm_;
    QSize device_;
    QByteArray records_;
    int count_ = 0;
};

} // namespace kestrel::picture::test
