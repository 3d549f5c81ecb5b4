#pragma once

#include "picture/Picture.h"
#include "platform/rendering/MetafileRendering.h"

#include <QString>
#include <QWidget>

namespace kestrel {

class ScrollAheadEvent;

// A picture on a control. While stretching is off the control takes the picture's natural
// size; while it is on the picture is drawn scaled to whatever size the control has. The size
// is kept in floating-point twips and shown as the rounded pixel size. Pictures are drawn in
// the screen's own pixels: at natural size one picture pixel is one device pixel at any device
// pixel ratio, and the control covers at least the device pixels of the picture. Painting covers
// only the exposed part, so its cost does not grow with the control's size. A metafile is played
// off the GUI thread for the part on the screen; the hourglass shows over the control meanwhile.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    const picture::Picture& Picture() const { return picture_; }
    void SetPicture(const picture::Picture& picture);

    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);

    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void Move(double left, double top);
    void SetWidth(double twips);
    void SetHeight(double twips);
    // The picture's size on the screen, in device pixels.
    QSize DeviceSize() const;
    // The shown width over the natural width: 1 while stretching is off.
    double Scale() const;

    // 0 none, 1 a single line.
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);

    QString Tag;

    // Whether a metafile is being played for the current view.
    bool IsRendering() const { return rendering_.isPlaying(); }

    // What shows through the picture's transparent pixels.
    enum class Backdrop { Window, Checkerboard, Black, White };
    Backdrop CurrentBackdrop() const { return backdrop_; }
    void SetBackdrop(Backdrop backdrop);

    // The picture's pixel under a point of the control, in the picture's own coordinates.
    QPoint PicturePixelAt(QPointF position) const;

signals:
    void DblClick();
    // The picture or its size changed.
    void Changed();
    // The pointer moved over the picture's pixel `pixel`, or left the control.
    void PointerOver(QPoint pixel);
    void PointerLeft();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void takeNaturalSize();
    void applyGeometry();
    QRect visibleArea(const QWidget* moving = nullptr, QPoint movingTo = {}) const;
    QSize shownSize() const;
    MetafileView metafileView(const QRect& visiblePixels) const;
    void playAhead(const ScrollAheadEvent& scroll);
    void showRendering(bool playing);
    QRect playedAnewArea() const;
    void drawPicture(QPainter& painter, const QRect& exposed);
    void drawBackdrop(QPainter& painter, const QRect& exposed) const;

    picture::Picture picture_;
    bool stretch_ = false;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int borderStyle_ = 0;
    Backdrop backdrop_ = Backdrop::Window;
    MetafileRendering rendering_;
};

} // namespace kestrel
