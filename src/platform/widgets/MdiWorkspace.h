#pragma once

#include <QAbstractScrollArea>
#include <QBrush>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

class QMdiSubWindow;

namespace kestrel {

// The client area of an MDI frame: it holds the child windows (QMdiSubWindow, with their title
// bars, system menus, minimizing and maximizing) and keeps their bookkeeping itself, so that
// adding, activating and raising a child touch only that child and the one it takes over from,
// however many others are open. It lines up the icons along the bottom on every minimize,
// restore and resize, carries a maximized state over to the next child activated (unless held
// off), and shows scroll bars, as needed, over all the children.
class MdiWorkspace : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum WindowOrder { CreationOrder, StackingOrder };
    enum WorkspaceOption { DontMaximizeSubWindowOnActivation = 0x1 };

    explicit MdiWorkspace(QWidget* parent = nullptr);
    ~MdiWorkspace() override;

    // Wraps the widget in a new child window, placed at the top-left corner and not yet shown.
    QMdiSubWindow* addSubWindow(QWidget* widget);
    // Every child not yet deleted, shown or hidden; in stacking order the topmost comes last.
    QList<QMdiSubWindow*> subWindowList(WindowOrder order = CreationOrder) const;
    // The order the icons are lined up in.
    WindowOrder activationOrder() const { return CreationOrder; }
    // The last child activated, while it is shown; it stays current while the frame is not the
    // active window.
    QMdiSubWindow* currentSubWindow() const;
    void setActiveSubWindow(QMdiSubWindow* window);
    // The child opened after the current one (step 1) or before it (-1), round the end.
    void activateNeighbour(int step);

    // Shows again every child taken out because another one covers it exactly, as the
    // arrangements do before they move the children.
    void revealCovered();

    void setOption(WorkspaceOption option, bool on);
    bool testOption(WorkspaceOption option) const { return options_ & option; }
    void setBackground(const QBrush& background);

signals:
    void subWindowActivated(QMdiSubWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void childStateChanged(QMdiSubWindow* child, Qt::WindowStates before, Qt::WindowStates now);
    void childActivated(QMdiSubWindow* child);
    void childHidden(QMdiSubWindow* child);
    void coverExactlyCovered(QMdiSubWindow* top);
    void uncover(QObject* cover);
    void lineUpIcons();
    void updateScrollBarsLater();
    void updateScrollBars();

    QList<QPointer<QMdiSubWindow>> windows_;
    QPointer<QMdiSubWindow> current_;
    QSet<QObject*> maximized_;
    // A child exactly under the last one raised at the same place cannot be seen, yet Qt walks
    // every shown child each time anything paints: it is hidden until its cover moves, changes
    // state or goes. Keys are places (the top child at each), then covers and the covered.
    QHash<quint64, QPointer<QMdiSubWindow>> topAt_;
    QHash<const QObject*, quint64> placeOf_;
    QHash<QObject*, QPointer<QMdiSubWindow>> coveredBy_;
    QHash<QObject*, QObject*> coverOf_;
    bool hidingCovered_ = false;
    QBrush background_;
    int options_ = 0;
    int deletedSinceCompacted_ = 0;
    bool scrollBarsPending_ = false;
    bool scrolling_ = false;
};

} // namespace kestrel
