#pragma once

#include "picture/emf/plus/EmfPlusReader.h"
#include "picture/emf/plus/EmfPlusRecords.h"

namespace kestrel::picture::emfplus {

// Every record but the header, the end and objects, from its data; nothing for a record that
// is not drawn or cannot be used as written.
std::optional<Record> parseRecord(std::uint16_t type, std::uint16_t flags, PlusReader& reader);

// Whether a record puts something on the page, rather than setting state or defining objects.
bool isDrawing(const Record& record);

} // namespace kestrel::picture::emfplus
