#pragma once

#include <QString>

namespace kestrel {

// A plain text (a file name) as a menu item shows it: "&" would mark an access key, so it is
// doubled.
QString MenuTextOf(const QString& plain);

} // namespace kestrel
