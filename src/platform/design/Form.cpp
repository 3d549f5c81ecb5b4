#include "platform/design/Form.h"

#include "platform/design/Twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kestrel {

namespace {

// Qt reads "[*]" in a window title as the place of its modified marker and drops it; a doubled
// "[*][*]" shows as "[*]". Captions are plain text, so every "[*]" is stored doubled.
const QString kTitlePlaceholder = QStringLiteral("[*]");
const QString kDoubledPlaceholder = QStringLiteral("[*][*]");

std::vector<Form*>& loadedList()
{
    static std::vector<Form*> forms;
    return forms;
}

void forget(Form* form)
{
    auto& forms = loadedList();
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

} // namespace

const std::vector<Form*>& LoadedForms() { return loadedList(); }

Form::Form() = default;

Form::~Form()
{
    forget(this);
    // Window objects kept in static storage outlive the application object; widgets may not
    // be touched once it is gone, and the process is ending anyway.
    if (QCoreApplication::instance())
        delete window_.data();
}

void Form::Load()
{
    if (IsLoaded())
        return;
    window_ = PlaceWindow(CreateDesign());
    window_->installEventFilter(this);
    Tag.clear();
    pointer_ = MousePointer::Default;
    framed_ = false;
    loadedList().push_back(this);
    FormLoad();
}

void Form::Show()
{
    Load();
    window_->show();
    AfterShow();
}

void Form::ShowModal()
{
    Load();
    window_->setWindowModality(Qt::ApplicationModal);
    window_->show();
    AfterShow();
    if (!IsLoaded())
        return;
    QEventLoop loop;
    connect(this, &Form::unloaded, &loop, &QEventLoop::quit);
    loop.exec();
}

void Form::Unload()
{
    if (!IsLoaded() || unloading_)
        return;
    unloading_ = true;
    FormUnload();
    forget(this);
    QWidget* window = window_;
    window_ = nullptr;
    window->removeEventFilter(this);
    window->hide();
    window->deleteLater();
    unloading_ = false;
    emit unloaded();
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        event->ignore();
        Unload();
        return true;
    case QEvent::Move:
    case QEvent::Resize: noticeFrameMargins(); break;
    case QEvent::UpdateRequest: return holdPaintUntilFrame();
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void Form::PacePaints(bool paced)
{
    const bool ending = pacedPaints_ && !paced;
    pacedPaints_ = paced;
    sincePainted_.invalidate();
    if (ending)
        PacingEnded();
    if (!paced && paintHeld_ && window_)
        paintHeld();
}

// Qt asks a window for its paint, at once or later, by an update request; the regions to paint
// stay marked until one gets through. A request held back is asked again when the frame is due.
bool Form::holdPaintUntilFrame()
{
    if (!pacedPaints_ || !sincePainted_.isValid() || sincePainted_.elapsed() >= kFrameMilliseconds) {
        paintHeld_ = false;
        sincePainted_.start();
        return false;
    }
    paintHeld_ = true;
    if (!paintAskedAgain_) {
        paintAskedAgain_ = true;
        QTimer::singleShot(kFrameMilliseconds - sincePainted_.elapsed(), this, [this] {
            paintAskedAgain_ = false;
            if (paintHeld_ && window_)
                QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        });
    }
    return true;
}

void Form::paintHeld()
{
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
}

QMargins Form::frameMargins() const
{
    const QRect outer = window_->frameGeometry();
    const QRect inner = window_->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// A window manager frames a window only after it is shown, and moves it when it does; the
// first move or resize that shows margins is the moment to set the outer measures again.
void Form::noticeFrameMargins()
{
    if (framed_ || !window_->isWindow() || frameMargins().isNull())
        return;
    framed_ = true;
    FrameMarginsKnown();
}

QString Form::Caption() const
{
    if (!window_)
        return QString();
    QString caption = window_->windowTitle();
    return caption.replace(kDoubledPlaceholder, kTitlePlaceholder);
}

void Form::SetCaption(const QString& caption)
{
    if (window_)
        window_->setWindowTitle(QString(caption).replace(kTitlePlaceholder, kDoubledPlaceholder));
}

int Form::WindowState() const
{
    if (!window_)
        return StateNormal;
    const Qt::WindowStates states = window_->windowState();
    if (states & Qt::WindowMinimized)
        return StateMinimized;
    if (states & Qt::WindowMaximized)
        return StateMaximized;
    return StateNormal;
}

void Form::SetWindowState(int state)
{
    if (!window_)
        return;
    switch (state) {
    case StateMinimized: window_->showMinimized(); break;
    case StateMaximized: window_->showMaximized(); break;
    default: window_->showNormal(); break;
    }
}

void Form::SetPointer(MousePointer pointer)
{
    pointer_ = pointer;
    if (!window_)
        return;
    if (pointer == MousePointer::Hourglass)
        window_->setCursor(Qt::WaitCursor);
    else
        window_->unsetCursor();
}

void Form::Refresh()
{
    if (window_)
        window_->repaint();
}

double Form::Left() const { return window_ ? pixelsToTwipsX(window_->x()) : 0.0; }
double Form::Top() const { return window_ ? pixelsToTwipsY(window_->y()) : 0.0; }
double Form::Width() const { return window_ ? pixelsToTwipsX(window_->frameGeometry().width()) : 0.0; }
double Form::Height() const { return window_ ? pixelsToTwipsY(window_->frameGeometry().height()) : 0.0; }

void Form::SetLeft(double twips)
{
    if (window_)
        window_->move(twipsToPixelsX(twips), window_->y());
}

void Form::SetTop(double twips)
{
    if (window_)
        window_->move(window_->x(), twipsToPixelsY(twips));
}

// Qt sizes a window by its inside: the frame's margins come off the outer size.
void Form::SetWidth(double twips)
{
    if (!window_)
        return;
    const QMargins margins = frameMargins();
    window_->resize(twipsToPixelsX(twips) - margins.left() - margins.right(), window_->height());
}

void Form::SetHeight(double twips)
{
    if (!window_)
        return;
    const QMargins margins = frameMargins();
    window_->resize(window_->width(), twipsToPixelsY(twips) - margins.top() - margins.bottom());
}

} // namespace kestrel
