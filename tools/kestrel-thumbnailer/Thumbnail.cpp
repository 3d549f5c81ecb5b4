/*
 * Turns a decoded picture into a small image, then into a PNG on disk. The target size is settled
 * first, and the image is drawn or reduced to it and tagged with the natural size. Encoding
 * happens wholly in memory, so a failure there touches no file. The bytes then go to a temporary
 * file whose name is shared with the time-out handler until it is renamed or removed.
 */
#include "Thumbnail.h"

#include "RunLimits.h"
#include "base/NativeName.h"

#include <QBuffer>
#include <QImageWriter>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kestrel::thumbnailer {

namespace {

QSize fittedSize(const picture::Picture& picture, int longestEdge)
{
    const QSize natural = picture.naturalSize();
    // A metafile skips this shortcut, so a small one is enlarged to fill the edge.
    if (!picture.isMetafile() && natural.width() <= longestEdge && natural.height() <= longestEdge)
        return natural;
    // Integer scaling can round a thin edge to zero: 4000x10 at 256 gives 256x0, raised here to
    // 256x1.
    return natural.scaled(longestEdge, longestEdge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QByteArray pngBytes(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? buffer.data() : QByteArray();
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so each pass resumes at done; an interrupted
        // one is retried.
        const ssize_t written = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// mkstemp's file beside the target, renamed over it once complete.
Status writeThroughTemporary(const QByteArray& bytes, const QByteArray& target)
{
    // The same directory keeps the rename within one filesystem; mkostemp replaces the six X's in
    // place.
    QByteArray temporary = target + ".kestrel-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Error::fromErrno(errno, nameFromNative(target));
    setPartialOutput(temporary);
    const bool written = writeAll(fd, bytes);
    // Saved at once, because close may overwrite errno.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), target.constData()) != 0) {
        const int failure = written && closed ? errno : writeErrno;
        ::unlink(temporary.constData());
        setPartialOutput({});
        return Error::fromErrno(failure, nameFromNative(target));
    }
    // Cleared after the rename: a time-out in between only tries to unlink a name that is gone.
    setPartialOutput({});
    return {};
}

} // namespace

QImage thumbnailOf(const picture::Picture& picture, int longestEdge)
{
    const QSize size = fittedSize(picture, longestEdge);
    QImage thumbnail = picture.isMetafile() || size == picture.naturalSize()
                           ? picture.rendered(size, Qt::transparent)
                           : picture.image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (thumbnail.isNull())
        return thumbnail;
    thumbnail.setText(QStringLiteral("Thumb::Image::Width"), QString::number(picture.naturalSize().width()));
    thumbnail.setText(QStringLiteral("Thumb::Image::Height"), QString::number(picture.naturalSize().height()));
    return thumbnail;
}

Status writeThumbnail(const QImage& thumbnail, const QString& path)
{
    const QByteArray png = pngBytes(thumbnail);
    if (png.isEmpty())
        return Error::fromNumber(ErrOutOfMemory);
    return writeThroughTemporary(png, nativeName(path));
}

} // namespace kestrel::thumbnailer
