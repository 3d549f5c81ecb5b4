#pragma once

#include "picture/Limits.h"
#include "picture/gdi/GdiRecords.h"
#include "picture/gdi/GdiText.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QTransform>

#include <optional>
#include <stop_token>
#include <vector>



namespace kestrel::picture::gdi {

// Where the picture lies in the metafile's own device coordinates (the placeable bounds, the
// window the file sets up, what it draws, or an enhanced metafile's frame on its reference
// device) and how many of those units make an inch.
struct PlaybackFrame {
    // How the device context starts: a 16-bit metafile is played with its window set to the frame,
    // an enhanced one starts as a fresh device context, one logical unit to the device unit.
    enum Start { WindowIsFrame, DeviceUnits };
    QRectF frame;
    double unitsPerInch = 96;
    Start start = WindowIsFrame;
};

enum Rop2 { R2Black = 1, R2Nop = 11, R2CopyPen = 13, R2White = 16 };
enum ArcDirection { CounterClockwise = 1, Clockwise = 2 };

const std::shared_ptr<const GdiObject>& defaultPen();
const std::shared_ptr<const GdiObject>& defaultBrush();
const std::shared_ptr<const GdiObject>& defaultFont();

// Everything SaveDC keeps.
struct DcState {
    std::shared_ptr<const GdiObject> pen = defaultPen();
    std::shared_ptr<const GdiObject> brush = defaultBrush();
    std::shared_ptr<const GdiObject> font = defaultFont();
    std::shared_ptr<const GdiObject> palette;
    ColorRef textColor{0};
    ColorRef backgroundColor{0xFFFFFF};
    int backgroundMode = Opaque;
    int textAlign = 0;
    int rop2 = R2CopyPen;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    int mapMode = MmAnisotropic;
    int charExtra = 0;
    TextJustification justification{0, 0};
    int stretchMode = BlackOnWhite;
    int arcDirection = CounterClockwise;
    double miterLimit = 10;
    QPointF windowOrg, windowExt, viewportOrg, viewportExt;
    QTransform world;
    QPointF position;
    QPointF brushOrigin; // device units
    std::optional<QPainterPath> clip; // frame coordinates
    std::optional<QPainterPath> metaClip;
};

// The rectangle a record gives by its corners.
QRectF cornersToRect(const QRect& corners);
QPainterPath regionPath(const RegionObject& region);

// Plays records onto a painter as a device context would, with the frame filling the target
// rectangle. The painter comes back in the state it was given in when the player goes. The
// limits are the metafile's own: its saved states, object slots, text stretch and font sizes.
class Player {
public:
    Player(const PlaybackFrame& frame, int objectSlots, const DecodeLimits& limits, QPainter& painter,
           const QRectF& target);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void play(const Record& record) { std::visit(*this, record); }
    // What the next record's geometry covers (see geometryBounds); null: it is always drawn.
    void setRecordBounds(const QRectF& bounds) { recordBounds_ = bounds; }
    QPainter& painter() { return painter_; }
    // The frame's coordinates (the reference device's units) on the painter.
    const QTransform& frameToDevice() const { return frameToDevice_; }

    // ----- objects -----
    void operator()(const CreateObject& record);
    void operator()(const ObjectIndexRecord& record);

    // ----- state -----
    void operator()(const SetValue& record);
    void operator()(const TextJustification& record);
    void operator()(const SetColor& record);
    void operator()(const SetPoint& record);
    void operator()(const ScaleExtent& record);
    void operator()(const SaveDc&);
    void operator()(const RestoreDc& record);
    void operator()(const ClipRect& record);
    void operator()(const WorldTransform& record);
    void operator()(const ClipRegion& record);
    void operator()(const MetaRegion&);

    // ----- drawing -----
    void operator()(const LineTo& record);
    void operator()(const Poly& record);
    void operator()(const PolyPolygon& record);
    void operator()(const PolyDraw& record);
    void operator()(const Shape& record);
    void operator()(const AngleArc& record);
    void operator()(const SetPixel& record);
    void operator()(const PathRecord& record);
    void operator()(const GradientFill& record);
    void operator()(const Text& record);
    void operator()(const Blit& record);
    void operator()(const RegionPaint& record);

private:
    const GdiObject* objectAt(int index) const;
    void select(int index, const GdiObject* object);
    void selectStock(int stock);
    void selectClipRegion(const GdiObject* object);
    void combineClip(const QPainterPath& area, int mode);
    void offsetClip(QPointF offset);

    // ----- mapping -----
    QTransform windowToViewport() const;
    void updateTransform();

    // ----- painter state -----
    // Brings the painter up to the device context; false when the context draws nothing.
    bool prepare();
    bool inView() const;
    // The painter's own clip (what the caller set) is restored, then the metafile's is laid over it.
    void applyClip();
    QColor resolve(ColorRef color) const;
    // A colour forced by the drawing mode, or the object's own.
    QColor drawingColor(ColorRef color) const;
    QPen penFor(const PenObject& pen) const;
    QPen geometricPen(const PenObject& pen, const QColor& color) const;
    // Hatches and patterns are laid out in device pixels from the brush origin, so their cells
    // keep their size at any zoom.
    QBrush inDevicePixels(QBrush brush) const;
    QImage colouredPattern(const BrushObject& brush) const;
    QBrush brushFor(const BrushObject& brush) const;
    void resolvePaint();

    template <typename Draw>
    void strokeWith(Draw&& draw)
    {
        painter_.setPen(pen_);
        painter_.setBrush(Qt::NoBrush);
        draw();
    }

    // `outline` gives the shape as a path, for the drawing modes that must not paint a pixel twice.
    template <typename Draw, typename Outline>
    void fillAndStroke(Draw&& draw, Outline&& outline)
    {
        if (hatchBackground_ && state_.backgroundMode == Opaque) {
            painter_.setPen(Qt::NoPen);
            painter_.setBrush(resolve(state_.backgroundColor));
            draw();
        }
        if (exactRasterOp() && pen_.style() != Qt::NoPen && brush_.style() != Qt::NoBrush) {
            fillAndFramePixelExact(outline());
            return;
        }
        painter_.setPen(pen_);
        painter_.setBrush(brush_);
        draw();
    }

    // A drawing mode other than copying combines each pixel with what is there, so shapes are
    // drawn aliased (no pixel partly covered) and the frame and the fill share no pixel.
    bool exactRasterOp() const;
    void fillAndFramePixelExact(const QPainterPath& outline);

    // ----- shapes and paths -----
    QPolygonF visiblePart(const QPolygon& points) const;
    void fillPolygon(const QPolygonF& shown);
    QPainterPath arcPath(const Shape& shape, const QRectF& box) const;
    QPainterPath shapePath(const Shape& shape) const;
    // Inside a path bracket drawing records add to the path instead of drawing.
    bool collecting() const { return path_.has_value(); }
    void finishPath(const PathRecord& record);
    QPainterPath widened(const QPainterPath& path) const;
    void drawCollected(const QPainterPath& path, bool fill, bool stroke);

    // ----- text -----
    struct TextLayout {
        std::vector<TextPiece> pieces; // set when characters are placed one by one
        std::vector<double> advances;
        std::vector<double> rises;
        QString whole;
        double width = 0;
    };

    bool legible(const FontObject& font) const;
    double widthScale(const FontObject& font, const ResolvedFont& resolved) const;
    QTransform textToDevice(const Text& text, const FontObject& font, double widthScale) const;
    double worldTurn() const;
    QPointF textStart(double width, const QFontMetricsF& metrics) const;
    void advancePosition(const QTransform& textToDevice, const TextLayout& layout);
    double breakExtra(const Text& text, const TextJustification& justification, double unit) const;
    std::vector<TextPiece> textPieces(const Text& text, const TextEncoding& encoding);
    TextLayout layOut(const Text& text, const ResolvedFont& font, const TextJustification& justification, double unit);
    void drawTextLine(const TextLayout& layout, QPointF start);

    // ----- bitmaps and regions -----
    QBrush regionBrush(int index) const;
    void fillPattern(const QRectF& rect, int rop3);
    std::optional<QSize> smallerOnDevice(const Blit& record) const;
    QTransform sourceToLogical(const Blit& record, const QRectF& source) const;
    void fillGradientRect(const GradientFill& record, const std::vector<int>& piece);
    void fillGradientTriangle(const GradientFill& record, const std::vector<int>& piece);

    QPainter& painter_;
    PlaybackFrame frame_;
    DecodeLimits limits_;
    QTransform frameToDevice_;
    QTransform logicalToFrame_;
    QTransform logicalToDevice_;
    double pixelsPerUnitX_ = 1;
    double pixelsPerUnitY_ = 1;
    DcState state_;
    std::vector<DcState> saved_;
    std::vector<std::shared_ptr<const GdiObject>> objects_;
    bool clipDirty_ = false;
    bool painterDirty_ = true;
    bool paintDirty_ = true;
    QPen pen_;
    QBrush brush_;
    bool hatchBackground_ = false;
    std::optional<QPainterPath> path_; // logical coordinates, while a bracket is open
    QPainterPath closedPath_;          // the last bracket's path, until something uses it
    TextDecoder decoder_;
    FontCache fonts_;
    std::optional<QRectF> deviceView_; // the painter's clip on the device; none: everything is drawn
    QRectF recordBounds_;              // of the record being played
};

// A metafile's size in pixels, scaled down, keeping its shape, to the pixel limit a raster
// picture has.
QSize metafileNaturalSize(QSizeF size, qint64 maxPixels);

// Replays the records with `frame` filling `target`, until the last record or until asked to
// stop. The painter comes back in the state it was given in.
// `bounds` holds each record's geometryBounds, or is empty.
void playRecords(const std::vector<Record>& records, const std::vector<QRectF>& bounds, int objectSlots,
                 const DecodeLimits& limits, const PlaybackFrame& frame, QPainter& painter, const QRectF& target,
                 std::stop_token stop = {});

} // namespace kestrel::picture::gdi
