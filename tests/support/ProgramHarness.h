#pragma once

#include "registry/ViewerRegistry.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class MDIForm1;
class QPushButton;
class ViewerType;

namespace testing {

struct RecordedMessage {
    QString text;
    int style = 0;
    QString title;
};

// Starts the program's state as main does: message boxes and the process ending are recorded
// instead of shown or carried out, then the frame is loaded and shown.
MDIForm1& startProgram();
// Puts everything back to before start: every window unloaded, the registry empty, the real
// services restored.
void resetProgram();

const std::vector<RecordedMessage>& messages();
void clearMessages();
// How often the program asked to end.
int endRequests();

// Opens `image` in the lowest free slot as the Open command would open the file at `path`.
SlotNumber openImage(const QImage& image, const QString& path = QStringLiteral("/pictures/test.bmp"));
// A picture of one colour.
QImage solidImage(int width, int height, QColor color = Qt::darkCyan);
// The captions of the loaded viewers, in slot order.
QStringList loadedViewerCaptions();
// Lets pending deletions and paints run.
void settle();
// Checks that the button's caption fits inside its frame with room to spare on both sides.
void verifyCaptionFits(const QPushButton& button);

} // namespace testing
