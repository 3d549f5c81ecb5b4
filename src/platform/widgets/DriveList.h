#pragma once

#include "base/Error.h"

#include <QComboBox>

namespace kestrel {

// A drop-down list of the mounted volumes. Its change event fires whenever the drive it shows
// changes, by the user or by code, and runs to its end before the setter returns; setting it to
// the drive it already shows is no change, so handlers that set it every time do not chase one
// another.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);

    // The shown drive's text ("/media/usb [KINGSTON]").
    QString Drive() const { return shown_; }
    // Takes a drive text or a path, whose drive is the volume it lies on. A drive that is not
    // ready can be shown; only opening a directory on it fails. Error 68 when the volume is gone.
    Status SetDrive(const QString& textOrPath);

    // Lists the volumes afresh, so that one mounted since shows up; the drop-down, the keys and
    // the wheel do so before they choose.
    void Refresh();

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

signals:
    void changed();

private:
    void onIndexChanged(int index);
    int indexOfDrive(const QString& text) const;

    QString shown_;
};

} // namespace kestrel
