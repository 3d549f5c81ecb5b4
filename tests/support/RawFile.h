#pragma once

#include <QByteArray>

// Writes a file whose name is given as its bytes: names that are not UTF-8 cannot pass through
// QString on their way to the file system.
bool makeRawFile(const QByteArray& path, const QByteArray& content);
