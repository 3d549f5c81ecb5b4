#include "picture/PictureFile.h"

#include "base/NativeName.h"
#include "picture/bmp/RowBands.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kestrel::picture {

namespace {

constexpr int kReadBands = 4;

// ENOENT does not say which part of the path is missing; the windows tell the two apart.
Error openError(int errnoValue, const QString& path)
{
    if (errnoValue == ENOENT && !QFileInfo(path).absoluteDir().exists())
        return Error::fromNumber(ErrPathNotFound);
    return Error::fromErrno(errnoValue, path);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

Status checkReadable(const struct stat& info, qint64 maxFileBytes)
{
    if (S_ISDIR(info.st_mode))
        return Error::withText(ErrInvalidPicture, QStringLiteral("this is a folder, not a picture"));
    if (!S_ISREG(info.st_mode))
        return Error::withText(ErrInvalidPicture, QStringLiteral("this is not a regular file"));
    if (info.st_size > maxFileBytes)
        return Error::withText(ErrPictureTooLarge, QStringLiteral("the file of %1 bytes is larger than the %2 bytes allowed")
                                                        .arg(qint64(info.st_size)).arg(maxFileBytes));
    return {};
}

// Reads [first, end) of the file into `bytes` at the same offset; how many bytes it read, or
// the errno of a failure. A file cut short ends the range early.
struct RangeRead {
    qint64 done = 0;
    int error = 0;
};

RangeRead readRange(int fd, char* bytes, qint64 first, qint64 end)
{
    RangeRead range;
    while (first + range.done < end) {
        const qint64 at = first + range.done;
        const ssize_t got = ::pread(fd, bytes + at, std::size_t(end - at), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            range.error = errno;
            break;
        }
        if (got == 0)
            break;
        range.done += got;
    }
    return range;
}

// A large file is read in bands on several cores: the copy out of the page cache and the first
// touch of the buffer's pages spread with them. The bytes read are those before the first band
// that came up short, so a file that shrank while being read gives what it still held.
Result<FileBytes> readAll(int fd, qint64 size, const QString& path)
{
    std::unique_ptr<char, FreeLargeBuffer> bytes(static_cast<char*>(allocateLargeBuffer(size)));
    if (!bytes)
        return Error::fromNumber(ErrOutOfMemory);
    const RowBands bands(size, 0, size >= kLargeBufferBytes ? kReadBands : 1);
    std::vector<RangeRead> ranges(std::size_t(bands.count()));
    bands.run([&](int band) { ranges[std::size_t(band)] = readRange(fd, bytes.get(), bands.start(band), bands.start(band + 1)); });
    qint64 done = 0;
    for (int band = 0; band < bands.count(); ++band) {
        const RangeRead& range = ranges[std::size_t(band)];
        if (range.error != 0)
            return Error::fromErrno(range.error, path);
        done += range.done;
        if (range.done < bands.start(band + 1) - bands.start(band))
            break; // the file shrank while being read: decode what there is
    }
    return FileBytes(std::move(bytes), qsizetype(done));
}

} // namespace

Result<FileBytes> readPictureFile(const QString& path, qint64 maxFileBytes)
{
    const QByteArray nativePath = nativeName(path);
    // Non-blocking, so that a named pipe given as a picture cannot stall the open.
    FileDescriptor file(::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return openError(errno, path);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return Error::fromErrno(errno, path);
    if (Status status = checkReadable(info, maxFileBytes); !status)
        return status.error();
    return readAll(file.get(), info.st_size, path);
}

} // namespace kestrel::picture
