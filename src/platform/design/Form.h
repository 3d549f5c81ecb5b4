#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace kestrel {

enum WindowStateValue : int { StateNormal = 0, StateMinimized = 1, StateMaximized = 2 };
enum class MousePointer { Default, Hourglass };

// About the screen's frame rate: how often a window whose paints are paced is painted.
inline constexpr int kFrameMilliseconds = 16;

// A window object that lives apart from its window. Load() builds the widgets fresh from the
// design and runs the load step; Unload() runs the closing step and then destroys the widgets,
// keeping the object. Every way of closing the window (close box, system menu, code) goes
// through Unload(), so the closing step always runs first.
class Form : public QObject {
    Q_OBJECT
public:
    Form();
    ~Form() override;

    void Load();
    void Show();
    // Shows the window modally; returns once the window has been unloaded.
    void ShowModal();
    void Unload();
    bool IsLoaded() const { return window_ != nullptr; }

    // The outermost widget of the loaded window (a sub-window for an MDI child); null while
    // unloaded.
    QWidget* window() const { return window_; }

    QString Caption() const;
    void SetCaption(const QString& caption);
    int WindowState() const;
    virtual void SetWindowState(int state);
    MousePointer Pointer() const { return pointer_; }
    void SetPointer(MousePointer pointer);
    // Paints the window at once instead of waiting for the event loop (while its paints are
    // paced, with the next frame).
    void Refresh();
    // While a long task answers the event loop between its steps, the window is painted at most
    // once a frame, everything that changed meanwhile together, so that what is covered again
    // within a frame is never painted. Ending the pacing paints at once what is still to paint.
    void PacePaints(bool paced);
    bool PaintsPaced() const { return pacedPaints_; }

    // Outer place and size in twips, title bar and borders included once the window manager
    // has told them (before that a top-level window's outer and inner sizes are the same).
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void SetLeft(double twips);
    void SetTop(double twips);
    void SetWidth(double twips);
    void SetHeight(double twips);

    // Free text, empty after every load.
    QString Tag;

    virtual bool IsMdiFrame() const { return false; }

signals:
    void unloaded();

protected:
    // Builds the window's widgets with their design values and returns the outermost one.
    virtual QWidget* CreateDesign() = 0;
    // Where the new window goes before it first shows (an MDI child enters its frame here).
    virtual QWidget* PlaceWindow(QWidget* design) { return design; }
    virtual void FormLoad() {}
    // Runs after the window has been shown (an MDI child becomes its frame's active child).
    virtual void AfterShow() {}
    // The closing step; it never refuses.
    virtual void FormUnload() {}
    // Runs once the window manager has framed the shown window and told its frame margins, so
    // that outer measures set before (the load step's sizing and centring) can be set again.
    virtual void FrameMarginsKnown() {}
    // Runs as the pacing of paints ends, before what is left is painted.
    virtual void PacingEnded() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins frameMargins() const;
    void noticeFrameMargins();
    bool holdPaintUntilFrame();
    void paintHeld();

    QPointer<QWidget> window_;
    bool pacedPaints_ = false;
    bool paintHeld_ = false;
    bool paintAskedAgain_ = false;
    QElapsedTimer sincePainted_;
    MousePointer pointer_ = MousePointer::Default;
    bool unloading_ = false;
    bool framed_ = false;
};

// The loaded windows in load order, as the toolkit layer keeps them.
const std::vector<Form*>& LoadedForms();

} // namespace kestrel
