#pragma once

#include "base/Error.h"

#include <QString>

namespace kestrel::picture {

// The two ways a decoder refuses a file, each with a message that says what was wrong: it is
// damaged, or it is of a kind or variant the decoder does not read.
inline Error corrupt(const QString& text) { return Error::withText(ErrCorruptPicture, text); }
inline Error unsupported(const QString& text) { return Error::withText(ErrInvalidPicture, text); }

} // namespace kestrel::picture
