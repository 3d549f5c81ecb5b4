#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace kestrel::picture {

// What an animated cursor holds, one "Name: value" line each: its frames and steps, their
// timing, its title and author.
QStringList describeAni(QByteArrayView fileBytes);

} // namespace kestrel::picture
