#pragma once

#include "base/Error.h"
#include "picture/LargeBuffer.h"

#include <QByteArrayView>
#include <QString>

namespace kestrel::picture {

// A picture file's bytes, read whole into memory of our own. The file is read, never mapped:
// the viewer watches the files it shows and reloads them while other programs rewrite them, and
// a mapping of a file that another program truncates kills the reader (SIGBUS) on its next touch
// past the new end. Read into huge pages, a large file costs a third of what it costs in a fresh
// buffer of ordinary pages.
class FileBytes {
public:
    FileBytes(std::unique_ptr<char, FreeLargeBuffer> data, qsizetype size) : data_(std::move(data)), size_(size) {}
    QByteArrayView view() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<char, FreeLargeBuffer> data_;
    qsizetype size_;
};

// Reads the regular file at `path`, at most `maxFileBytes` of it. A file that shrinks while it
// is read gives what was read.
Result<FileBytes> readPictureFile(const QString& path, qint64 maxFileBytes);

} // namespace kestrel::picture
