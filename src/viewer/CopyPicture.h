#pragma once

class QMimeData;

namespace kestrel {
class ImageControl;
}

// The picture the control shows, as the clipboard carries it: an image (a raster at its natural
// size, a metafile as drawn at its current zoom), a metafile's own bytes as well, and its file as
// a URI so that a file manager can paste the file itself.
QMimeData* PictureMimeData(const kestrel::ImageControl& image);

// Puts the control's picture on the clipboard.
void CopyPicture(const kestrel::ImageControl& image);
