#include "picture/PictureFile.h"

#include "base/NativeName.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::picture {

namespace {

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

Result<FileBytes> readAll(int fd, qint64 size, const QString& path)
{
    std::unique_ptr<char, FreeLargeBuffer> bytes(static_cast<char*>(allocateLargeBuffer(size)));
    if (!bytes)
        return Error::fromNumber(ErrOutOfMemory);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes.get() + done, std::size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Error::fromErrno(errno, path);
        if (got == 0)
            break; // the file shrank while being read: decode what there is
        done += got;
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
