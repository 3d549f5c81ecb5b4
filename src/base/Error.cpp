/*
 * Turns error numbers and errno values into the Error values that Result and Status carry. An
 * errno value is first mapped to a catalogue number, which then gets its text from errorText;
 * withText skips the catalogue and keeps the caller's wording. The last part runs steps whose
 * failures must not stop the ones after them.
 */
#include "base/Error.h"

#include <cerrno>

namespace kestrel {

QString errorText(int number)
{
    switch (number) {
    case ErrOutOfMemory: return QStringLiteral("Out of memory");
    case ErrSubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case ErrBadFileName: return QStringLiteral("Bad file name or number");
    case ErrFileNotFound: return QStringLiteral("File not found");
    case ErrIo: return QStringLiteral("Device I/O error");
    case ErrDiskFull: return QStringLiteral("Disk full");
    case ErrDeviceUnavailable: return QStringLiteral("Device unavailable");
    case ErrPermissionDenied: return QStringLiteral("Permission denied");
    case ErrPathFileAccess: return QStringLiteral("Path/File access error");
    case ErrPathNotFound: return QStringLiteral("Path not found");
    case ErrInvalidPicture: return QStringLiteral("Invalid picture");
    case ErrPictureTooLarge: return QStringLiteral("Picture too large");
    case ErrCorruptPicture: return QStringLiteral("Corrupt picture");
    case ErrTooManyViewers: return QStringLiteral("All 32768 viewer windows are in use");
    case ErrCannotStartProgram: return QStringLiteral("The program cannot be started");
    // A number without a case still gets a text, so 5 reads "Unexpected error 5". A new
    // ErrorNumber needs its own case above or it will show this way.
    default: return QStringLiteral("Unexpected error %1").arg(number);
    }
}

Error Error::fromNumber(int number)
{
    return Error{number, errorText(number)};
}

Error Error::withText(int number, const QString& text)
{
    return Error{number, text};
}

Error Error::fromErrno(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT: return fromNumber(ErrFileNotFound);
    case ENOTDIR:
    case ELOOP: return fromNumber(ErrPathNotFound);
    case EACCES:
    case EPERM: return fromNumber(ErrPermissionDenied);
    case ENOMEM: return fromNumber(ErrOutOfMemory);
    case ENOSPC: return fromNumber(ErrDiskFull);
    // A missing device or medium and a network host that has gone away are reported alike.
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EHOSTDOWN:
    case ENOTCONN:
    case ESTALE: return fromNumber(ErrDeviceUnavailable);
    case ENAMETOOLONG: return fromNumber(ErrBadFileName);
    case EISDIR: return fromNumber(ErrPathFileAccess);
    // Everything unlisted becomes an I/O error, even 0, so this is for use only after a call has
    // failed.
    default: return fromNumber(ErrIo);
    }
}

// A later success does not clear an earlier failure; only another failure replaces it. Failure 53,
// a success, then failure 70 leave 70.
void ErrorsSteppedOver::run(const std::function<Status()>& step)
{
    if (Status status = step(); !status)
        latest_ = status.error();
}

} // namespace kestrel
