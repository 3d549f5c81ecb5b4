#include "picture/gdi/GdiRecords.h"

namespace kestrel::picture::gdi {

namespace {

template <typename... Kinds>
bool holdsOneOf(const Record& record)
{
    return (std::holds_alternative<Kinds>(record) || ...);
}

} // namespace

Qt::PenCapStyle penCap(int style)
{
    switch (style & 0x0F00) {
    case 0x0100: return Qt::SquareCap;
    case 0x0200: return Qt::FlatCap;
    default: return Qt::RoundCap;
    }
}

Qt::PenJoinStyle penJoin(int style)
{
    switch (style & 0xF000) {
    case 0x1000: return Qt::BevelJoin;
    case 0x2000: return Qt::MiterJoin;
    default: return Qt::RoundJoin;
    }
}

Qt::BrushStyle hatchStyle(int hatch)
{
    constexpr Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                         Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return hatch >= 0 && hatch < 6 ? styles[hatch] : Qt::HorPattern;
}

bool isDrawing(const Record& record)
{
    return !holdsOneOf<CreateObject, ObjectIndexRecord, SetValue, TextJustification, SetColor, SetPoint, ScaleExtent, SaveDc,
                       RestoreDc, ClipRect, WorldTransform, ClipRegion, MetaRegion>(record);
}

} // namespace kestrel::picture::gdi
