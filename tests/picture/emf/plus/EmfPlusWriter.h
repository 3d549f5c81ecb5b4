/*
 * Builds the byte content of EMF+ comments in memory, so tests can feed a metafile reader known
 * input. A chainable byte buffer turns numbers, points, colours and text into little-endian
 * fields; static builders use it to lay out brushes, pens, paths, regions, images and fonts. The
 * writer frames such data with a 12-byte record header and appends it to the newest comment, in
 * call order. Nothing is checked along the way, so sizes, ids and counts reach the bytes as the
 * caller gave them.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QTransform>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kestrel::picture::test {

// Fields of a record or object, written little-endian as the records store them.
class PlusData {
public:
    // Low byte first by shifting, so the result doesn't depend on the host's byte order: 0x4001
    // becomes 01 40. The wider fields all go through here.
    PlusData& u16(std::uint16_t value)
    {
        bytes_.append(char(value & 0xFF)).append(char(value >> 8));
        return *this;
    }
    PlusData& u32(std::uint32_t value) { return u16(std::uint16_t(value & 0xFFFF)).u16(std::uint16_t(value >> 16)); }
    PlusData& f32(float value) { return u32(std::bit_cast<std::uint32_t>(value)); }
    // A QRgb is 0xAARRGGBB, so the bytes come out as blue, green, red, alpha.
    PlusData& color(QRgb argb) { return u32(argb); }
    PlusData& point(QPointF p) { return f32(float(p.x())).f32(float(p.y())); }
    PlusData& rect(QRectF r) { return f32(float(r.x())).f32(float(r.y())).f32(float(r.width())).f32(float(r.height())); }
    PlusData& matrix(const QTransform& m)
    {
        for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
            f32(float(v));
        return *this;
    }
    // Writes the count before the points. Layouts that put other fields between the two, as path()
    // does, must call point() themselves.
    PlusData& points(const std::vector<QPointF>& points)
    {
        u32(std::uint32_t(points.size()));
        for (QPointF p : points)
            point(p);
        return *this;
    }
    // UTF-16 units only, with no length and no terminator; the caller writes the length where its
    // layout wants it.
    PlusData& text(const QString& text)
    {
        for (QChar c : text)
            u16(c.unicode());
        return *this;
    }
    PlusData& bytes(const QByteArray& bytes)
    {
        bytes_ += bytes;
        return *this;
    }
    // Aligns to the start of this buffer, not of the record or comment: 5 bytes become 8, while 0
    // or 8 stay as they are.
    PlusData& pad()
    {
        while (bytes_.size() % 4)
            bytes_.append('\0');
        return *this;
    }
    const QByteArray& data() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Builds the records a metafile's comments carry, comment by comment, for fixtures that show
// one behaviour or one fault each.
class EmfPlusWriter {
public:
    enum Type : std::uint16_t {
        Header = 0x4001, EndOfFile = 0x4002, GetDC = 0x4004, Object = 0x4008, Clear = 0x4009, FillRects = 0x400A,
        DrawRects = 0x400B, FillPolygon = 0x400C, DrawLines = 0x400D, FillEllipse = 0x400E, DrawEllipse = 0x400F,
        FillPie = 0x4010, DrawPie = 0x4011, DrawArc = 0x4012, FillRegion = 0x4013, FillPath = 0x4014,
        DrawPath = 0x4015, FillClosedCurve = 0x4016, DrawClosedCurve = 0x4017, DrawCurve = 0x4018,
        DrawBeziers = 0x4019, DrawImage = 0x401A, DrawImagePoints = 0x401B, DrawString = 0x401C,
        SetAntiAliasMode = 0x401E, SetInterpolationMode = 0x4021, SetPixelOffsetMode = 0x4022,
        SetCompositingMode = 0x4023, Save = 0x4025, Restore = 0x4026, BeginContainer = 0x4027,
        BeginContainerNoParams = 0x4028, EndContainer = 0x4029, SetWorldTransform = 0x402A,
        ResetWorldTransform = 0x402B, MultiplyWorldTransform = 0x402C, TranslateWorldTransform = 0x402D,
        ScaleWorldTransform = 0x402E, RotateWorldTransform = 0x402F, SetPageTransform = 0x4030,
        ResetClip = 0x4031, SetClipRect = 0x4032, SetClipPath = 0x4033, SetClipRegion = 0x4034,
        OffsetClip = 0x4035, DrawDriverString = 0x4036,
    };
    enum ObjectType { Brush = 1, Pen = 2, Path = 3, Region = 4, Image = 5, Font = 6, StringFormat = 7 };
    // Bit 15 of a fill record's flags. Object records use the same bit for a continued piece, so
    // its meaning depends on the record type.
    static constexpr std::uint16_t kSolidColor = 0x8000;
    static constexpr std::uint32_t kVersion = 0xDBC01002;

    explicit EmfPlusWriter(bool dual = false, int dpi = 96)
    {
        record(Header, dual ? 1 : 0, PlusData().u32(kVersion).u32(1).u32(std::uint32_t(dpi)).u32(std::uint32_t(dpi)));
    }

    // Records without a header, for the comments after the first.
    static EmfPlusWriter bare()
    {
        // The constructor has already written a Header record. Clearing the first entry, rather
        // than removing it, keeps a comment for raw() to append to.
        EmfPlusWriter writer;
        writer.comments_.front().clear();
        return writer;
    }

    // Data is padded to whole 32-bit words, as records are.
    EmfPlusWriter& record(std::uint16_t type, std::uint16_t flags, PlusData data = {})
    {
        // `data` is a copy, so padding leaves the caller's buffer alone. Both sizes are taken
        // after it: 5 bytes of data give a dataSize of 8 and a size of 20.
        data.pad();
        return raw(type, flags, data.data(), std::uint32_t(12 + data.data().size()), std::uint32_t(data.data().size()));
    }

    // A record whose size fields say what the test wants, whatever follows.
    EmfPlusWriter& raw(std::uint16_t type, std::uint16_t flags, const QByteArray& data, std::uint32_t size,
                       std::uint32_t dataSize)
    {
        PlusData header;
        header.u16(type).u16(flags).u32(size).u32(dataSize);
        // The next record starts where these bytes end, even if `size` claims otherwise.
        comments_.back() += header.data() + data;
        return *this;
    }

    // The records after this go into a comment of their own.
    EmfPlusWriter& nextComment()
    {
        comments_.emplace_back();
        return *this;
    }

    EmfPlusWriter& object(int type, int id, const PlusData& data)
    {
        // The type sits in the high byte and the id in the low one: a Pen with id 3 gives 0x0203.
        // An id above 255 would spill into the type.
        return record(Object, std::uint16_t((type << 8) | id), data);
    }

    // An object cut into pieces of at most `pieceSize` bytes, each stating the whole size.
    EmfPlusWriter& continuedObject(int type, int id, const QByteArray& data, qsizetype pieceSize,
                                   qsizetype statedSize = -1)
    {
        // Any negative statedSize means the real size, so 0 can still be stated as a size.
        const std::uint32_t total = std::uint32_t(statedSize < 0 ? data.size() : statedSize);
        // Ten bytes in pieces of 4 make records of 4, 4 and 2 bytes, the last padded by record();
        // `total` stays 10, without padding or the size words. The last piece carries the 0x8000
        // flag too. Empty data writes no record, and pieceSize must be positive for the loop to
        // advance.
        for (qsizetype at = 0; at < data.size(); at += pieceSize) {
            PlusData piece;
            piece.u32(total).bytes(data.mid(at, pieceSize));
            record(Object, std::uint16_t(0x8000 | (type << 8) | id), piece);
        }
        return *this;
    }

    static PlusData solidBrush(QRgb argb) { return PlusData().u32(kVersion).u32(0).color(argb); }
    static PlusData hatchBrush(int style, QRgb fore, QRgb back)
    {
        return PlusData().u32(kVersion).u32(1).u32(std::uint32_t(style)).color(fore).color(back);
    }
    static PlusData linearGradient(QRectF rect, QRgb from, QRgb to)
    {
        return PlusData().u32(kVersion).u32(4).u32(0).u32(0).rect(rect).color(from).color(to).u32(0).u32(0);
    }
    static PlusData pathGradient(QPointF centre, QRgb centreColor, QRgb edge, const std::vector<QPointF>& boundary)
    {
        return PlusData().u32(kVersion).u32(3).u32(0).u32(0).color(centreColor).point(centre).u32(1).color(edge).points(boundary);
    }
    // A pen of `width` world units; `dashStyle` 0 is solid, 1 dashed.
    static PlusData pen(QRgb argb, float width, int dashStyle = 0)
    {
        PlusData data;
        // The 0x20 flag and the optional dash word must appear together, since the brush follows
        // directly: it starts at byte 20 in a solid pen and at 24 in a dashed one.
        data.u32(kVersion).u32(0).u32(dashStyle ? 0x20 : 0).u32(0).f32(width);
        if (dashStyle)
            data.u32(std::uint32_t(dashStyle));
        return data.bytes(solidBrush(argb).data());
    }
    static PlusData path(const std::vector<QPointF>& points, const std::vector<std::uint8_t>& types)
    {
        // One count serves both arrays, so `types` needs as many entries as `points`. Types take a
        // byte each, hence the padding: five points give 12 + 40 + 5 = 57 bytes, padded to 60.
        PlusData data;
        data.u32(kVersion).u32(std::uint32_t(points.size())).u32(0);
        for (QPointF p : points)
            data.point(p);
        for (std::uint8_t t : types)
            data.bytes(QByteArray(1, char(t)));
        return data.pad();
    }
    // A region of one rectangle, or of two combined by `operation` (1 and, 2 or, 4 exclude...).
    static PlusData rectRegion(QRectF rect) { return PlusData().u32(kVersion).u32(0).u32(0x10000000).rect(rect); }
    static PlusData combinedRegion(int operation, QRectF a, QRectF b)
    {
        // The operation comes before its two operands, and `a` before `b`, which matters for
        // operations such as exclude that aren't symmetric.
        return PlusData().u32(kVersion).u32(2).u32(std::uint32_t(operation)).u32(0x10000000).rect(a).u32(0x10000000).rect(b);
    }
    // An image of 32-bit pixels with alpha, as stored row by row.
    static PlusData argbImage(const QImage& image)
    {
        // Converting first lets a test pass any QImage format and fixes four bytes per pixel,
        // which the stride and row copies below rely on.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        PlusData data;
        data.u32(kVersion).u32(1).u32(std::uint32_t(argb.width())).u32(std::uint32_t(argb.height()));
        data.u32(std::uint32_t(argb.width() * 4)).u32(0x0026200A).u32(0);
        for (int y = 0; y < argb.height(); ++y)
            data.bytes(QByteArray(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4));
        return data;
    }
    static PlusData compressedImage(const QByteArray& stream)
    {
        // The same seven words as argbImage() before the payload, but with the dimensions left at
        // 0 and a last word of 1 instead of 0.
        return PlusData().u32(kVersion).u32(1).u32(0).u32(0).u32(0).u32(0).u32(1).bytes(stream).pad();
    }
    static PlusData font(float emSize, const QString& family, int unit = 0, int style = 0)
    {
        // The length counts UTF-16 units, not bytes, and excludes the padding: "Arial" states 5,
        // takes 10 bytes after the 24 before it, and is padded from 34 to 36.
        return PlusData().u32(kVersion).f32(emSize).u32(std::uint32_t(unit)).u32(std::uint32_t(style)).u32(0)
            .u32(std::uint32_t(family.size())).text(family).pad();
    }
    static PlusData stringFormat(int alignment, int lineAlignment)
    {
        PlusData data;
        data.u32(kVersion).u32(0).u32(0).u32(std::uint32_t(alignment)).u32(std::uint32_t(lineAlignment));
        for (int i = 0; i < 10; ++i)
            data.u32(0);
        return data;
    }

    EmfPlusWriter& fillRect(QRectF rect, QRgb argb)
    {
        // With kSolidColor set, the first word is the colour itself. fillRectWith() leaves the
        // flag clear and puts a brush id there, so that object must be written earlier with
        // object().
        return record(FillRects, kSolidColor, PlusData().color(argb).u32(1).rect(rect));
    }
    EmfPlusWriter& fillRectWith(QRectF rect, int brush)
    {
        return record(FillRects, 0, PlusData().u32(std::uint32_t(brush)).u32(1).rect(rect));
    }
    EmfPlusWriter& worldTransform(const QTransform& m) { return record(SetWorldTransform, 0, PlusData().matrix(m)); }
    EmfPlusWriter& clipRect(QRectF rect, int combine)
    {
        // The combine mode goes in the high byte of the flags: 1 becomes 0x0100.
        return record(SetClipRect, std::uint16_t(combine << 8), PlusData().rect(rect));
    }
    EmfPlusWriter& end() { return record(EndOfFile, 0); }

    const std::vector<QByteArray>& comments() const { return comments_; }

private:
    // Starts with one empty comment, so back() is valid from the first record on.
    std::vector<QByteArray> comments_{QByteArray()};
};

} // namespace kestrel::picture::test
