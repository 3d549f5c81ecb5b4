#include "picture/gdi/GdiRecords.h"

namespace kestrel::picture::gdi {

namespace {

template <typename... Kinds>
bool holdsOneOf(const Record& record)
{
    return (std::holds_alternative<Kinds>(record) || ...);
}

} // namespace

bool isDrawing(const Record& record)
{
    return !holdsOneOf<CreateObject, ObjectIndexRecord, SetValue, TextJustification, SetColor, SetPoint, ScaleExtent, SaveDc,
                       RestoreDc, ClipRect, WorldTransform, ClipRegion, MetaRegion>(record);
}

} // namespace kestrel::picture::gdi
