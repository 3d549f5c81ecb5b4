#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kestrel {

// File names on this host are bytes, and not every name is UTF-8 (old archives carry Latin-1
// names). A QString holds any name without loss: UTF-8 decodes as usual and each byte that is
// not part of valid UTF-8 is kept as a lone surrogate U+DC80..U+DCFF, which valid UTF-8 can
// never produce. Every path handed to the system goes through nativeName(), never through
// QFile::encodeName, which would turn such a byte into U+FFFD and name another file.
QString nameFromNative(QByteArrayView bytes);
QByteArray nativeName(const QString& name);

// The name as a person reads it: each kept byte shown as U+FFFD.
QString readableName(const QString& name);

} // namespace kestrel
