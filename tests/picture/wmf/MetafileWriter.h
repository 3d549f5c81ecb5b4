#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kestrel::picture::test {

// Builds small placeable metafiles record by record, for fixtures that show one fault each and
// for the benchmark's generated picture.
class MetafileWriter {
public:
    // The record functions used, by the names the metafile format gives them.
    enum RecordFunction : std::uint16_t {
        META_SAVEDC = 0x001E,
        META_SETMAPMODE = 0x0103,
        META_SETROP2 = 0x0104,
        META_SETSTRETCHBLTMODE = 0x0107,
        META_RESTOREDC = 0x0127,
        META_SELECTOBJECT = 0x012D,
        META_DELETEOBJECT = 0x01F0,
        META_SETVIEWPORTORG = 0x020D,
        META_SETVIEWPORTEXT = 0x020E,
        META_OFFSETWINDOWORG = 0x020F,
        META_SCALEWINDOWEXT = 0x0410,
        META_SETBKMODE = 0x0102,
        META_SETTEXTALIGN = 0x012E,
        META_SETTEXTCOLOR = 0x0209,
        META_SETTEXTJUSTIFICATION = 0x020A,
        META_SETWINDOWORG = 0x020B,
        META_SETWINDOWEXT = 0x020C,
        META_CREATEPENINDIRECT = 0x02FA,
        META_CREATEFONTINDIRECT = 0x02FB,
        META_CREATEBRUSHINDIRECT = 0x02FC,
        META_LINETO = 0x0213,
        META_MOVETO = 0x0214,
        META_POLYGON = 0x0324,
        META_ELLIPSE = 0x0418,
        META_RECTANGLE = 0x041B,
        META_TEXTOUT = 0x0521,
        META_EXTTEXTOUT = 0x0A32,
        META_STRETCHDIB = 0x0F43,
    };

    // Pen styles and the pitch-and-family byte's families, as the format numbers them.
    enum PenStyle { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4 };
    enum FontFamily { FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30 };
    static constexpr int SYMBOL_CHARSET = 2;

    explicit MetafileWriter(QRect bounds = QRect(0, 0, 1200, 900), int unitsPerInch = 300, int objects = 8)
        : bounds_(bounds), unitsPerInch_(unitsPerInch), objects_(objects)
    {
    }

    // A record of 16-bit parameters.
    MetafileWriter& record(std::uint16_t function, std::initializer_list<int> words)
    {
        return record(function, std::vector<int>(words));
    }

    MetafileWriter& record(std::uint16_t function, const std::vector<int>& words)
    {
        put32(records_, std::uint32_t(3 + words.size()));
        put16(records_, function);
        for (int word : words)
            put16(records_, std::uint16_t(word));
        return *this;
    }

    // Bytes as they are, for records whose size field does not match their content.
    MetafileWriter& raw(const QByteArray& bytes)
    {
        records_ += bytes;
        return *this;
    }

    static std::vector<int> colorWords(QRgb color)
    {
        return {qRed(color) | (qGreen(color) << 8), qBlue(color)};
    }

    MetafileWriter& solidBrush(QRgb color)
    {
        const std::vector<int> c = colorWords(color);
        return record(META_CREATEBRUSHINDIRECT, {0, c[0], c[1], 0});
    }

    MetafileWriter& solidPen(QRgb color, int width) { return pen(PS_SOLID, color, width); }

    MetafileWriter& pen(PenStyle style, QRgb color, int width)
    {
        const std::vector<int> c = colorWords(color);
        return record(META_CREATEPENINDIRECT, {style, width, 0, c[0], c[1]});
    }

    MetafileWriter& font(int height, const QByteArray& face, int pitchAndFamily = FF_DONTCARE, int charset = 0,
                         int width = 0)
    {
        std::vector<int> words = {height, width, 0, 0, 400, 0, charset << 8, 0, pitchAndFamily << 8};
        appendString(words, face + QByteArray(32 - face.size(), '\0'));
        return record(META_CREATEFONTINDIRECT, words);
    }

    MetafileWriter& rectangle(QRect r) { return record(META_RECTANGLE, corners(r)); }
    MetafileWriter& ellipse(QRect r) { return record(META_ELLIPSE, corners(r)); }
    MetafileWriter& select(int index) { return record(META_SELECTOBJECT, {index}); }

    MetafileWriter& line(QPoint from, QPoint to)
    {
        return record(META_MOVETO, {from.y(), from.x()}).record(META_LINETO, {to.y(), to.x()});
    }

    // `image` as a 24-bit bottom-up DIB, stretched into `destination` by a source copy.
    MetafileWriter& stretchDib(QRect destination, const QImage& image)
    {
        QByteArray dib;
        put32(dib, 40);
        put32(dib, std::uint32_t(image.width()));
        put32(dib, std::uint32_t(image.height()));
        put16(dib, 1);
        put16(dib, 24);
        for (int i = 0; i < 6; ++i)
            put32(dib, 0); // no compression, sizes, resolutions and colour counts left to the reader
        const int padding = (4 - image.width() * 3 % 4) % 4;
        for (int y = image.height() - 1; y >= 0; --y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                dib.append(char(qBlue(pixel))).append(char(qGreen(pixel))).append(char(qRed(pixel)));
            }
            dib.append(QByteArray(padding, '\0'));
        }
        return stretchPackedDib(destination, image.size(), dib);
    }

    // A packed DIB of `size` pixels as it stands, stretched into `destination` by a source copy.
    MetafileWriter& stretchPackedDib(QRect destination, QSize size, const QByteArray& dib)
    {
        constexpr std::uint32_t sourceCopy = 0x00CC0020;
        std::vector<int> words = {int(sourceCopy & 0xFFFF), int(sourceCopy >> 16), 0, size.height(), size.width(), 0, 0,
                                  destination.height(), destination.width(), destination.y(), destination.x()};
        appendString(words, dib);
        return record(META_STRETCHDIB, words);
    }

    // Each character placed `advance` units after the one before it.
    MetafileWriter& spacedText(QPoint at, const QByteArray& text, int advance)
    {
        std::vector<int> words = {at.y(), at.x(), int(text.size()), 0};
        appendString(words, text);
        words.insert(words.end(), std::size_t(text.size()), advance);
        return record(META_EXTTEXTOUT, words);
    }

    MetafileWriter& textOut(QPoint at, const QByteArray& text)
    {
        std::vector<int> words = {int(text.size())};
        appendString(words, text);
        words.push_back(at.y());
        words.push_back(at.x());
        return record(META_TEXTOUT, words);
    }

    // Without the placeable header: the picture's frame then comes from its window.
    MetafileWriter& plain()
    {
        placeable_ = false;
        return *this;
    }

    QByteArray bytes(bool withEnd = true) const
    {
        QByteArray body = records_;
        if (withEnd) {
            put32(body, 3);
            put16(body, 0);
        }
        QByteArray file;
        if (placeable_)
            placeable(file);
        put16(file, 1);
        put16(file, 9);
        put16(file, 0x0300);
        put32(file, std::uint32_t(9 + body.size() / 2));
        put16(file, std::uint16_t(objects_));
        put32(file, 0);
        put16(file, 0);
        return file + body;
    }

private:
    static void put16(QByteArray& out, std::uint16_t value)
    {
        out.append(char(value & 0xFF));
        out.append(char(value >> 8));
    }

    static void put32(QByteArray& out, std::uint32_t value)
    {
        put16(out, std::uint16_t(value & 0xFFFF));
        put16(out, std::uint16_t(value >> 16));
    }

    // Bottom, right, top, left: the order of a box in the records; right and bottom are exclusive.
    static std::vector<int> corners(QRect r)
    {
        return {r.y() + r.height(), r.x() + r.width(), r.y(), r.x()};
    }

    static void appendString(std::vector<int>& words, const QByteArray& text)
    {
        for (qsizetype i = 0; i < text.size(); i += 2) {
            const int low = std::uint8_t(text[i]);
            const int high = i + 1 < text.size() ? std::uint8_t(text[i + 1]) : 0;
            words.push_back(low | (high << 8));
        }
    }

    void placeable(QByteArray& out) const
    {
        QByteArray header;
        put32(header, 0x9AC6CDD7);
        put16(header, 0);
        put16(header, std::uint16_t(bounds_.left()));
        put16(header, std::uint16_t(bounds_.top()));
        put16(header, std::uint16_t(bounds_.left() + bounds_.width()));
        put16(header, std::uint16_t(bounds_.top() + bounds_.height()));
        put16(header, std::uint16_t(unitsPerInch_));
        put32(header, 0);
        std::uint16_t checksum = 0;
        for (qsizetype i = 0; i < header.size(); i += 2)
            checksum ^= std::uint16_t(std::uint8_t(header[i]) | (std::uint8_t(header[i + 1]) << 8));
        put16(header, checksum);
        out += header;
    }

    QRect bounds_;
    int unitsPerInch_;
    int objects_;
    QByteArray records_;
    bool placeable_ = true;
};

// `count` orange ellipses that each cover the whole of a picture 16,000 units square (1,067 pixels
// at 96 per inch): a small file that costs its player a record's full drawing per ellipse.
inline QByteArray coveringEllipses(int count)
{
    MetafileWriter metafile(QRect(0, 0, 16000, 16000), 1440);
    metafile.solidBrush(qRgb(255, 128, 0)).select(0);
    for (int i = 0; i < count; ++i)
        metafile.ellipse(QRect(-100, -100, 16200, 16200));
    return metafile.bytes();
}

} // namespace kestrel::picture::test
