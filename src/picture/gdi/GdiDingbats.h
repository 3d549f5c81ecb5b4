#pragma once

#include <QString>

#include <array>

namespace kestrel::picture::gdi {

// The code points of a symbol font's characters 0x20 to 0xFF; a space where the font has none.
using DingbatTable = std::array<char32_t, 224>;

// The table for a face whose characters Unicode has encoded (Wingdings, Wingdings 2 and 3,
// Webdings), matched without regard to case; nothing for any other face.
const DingbatTable* dingbatTable(const QString& face);

} // namespace kestrel::picture::gdi
