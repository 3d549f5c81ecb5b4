/*
 * Creates or empties a file through POSIX calls and reports success only if a single write took
 * the whole content.
 */
#include "support/RawFile.h"

#include <fcntl.h>
#include <unistd.h>

bool makeRawFile(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), std::size_t(content.size())) == content.size();
    ::close(fd);
    return written;
}
