#include "picture/emf/EmfParsing.h"

namespace kestrel::picture::emf {

namespace {

using namespace gdi;

enum TextOption { NoRect = 0x0100, SmallChars = 0x0200 };

std::vector<int> readAdvances(QByteArrayView bytes, int step, int first)
{
    Fields fields(bytes);
    std::vector<int> advances;
    advances.reserve(std::size_t(bytes.size() / (4 * step)));
    while (fields.remaining() >= 4 * step) {
        fields.skip(4 * first);
        advances.push_back(fields.i32());
        fields.skip(4 * (step - 1 - first));
    }
    return advances;
}

// One string of a text record: its reference point, options, box, characters and advances,
// which lie anywhere in the record by their offsets.
std::optional<Text> readString(Fields& fields, bool wide)
{
    Text text;
    text.origin = fields.point32();
    const std::uint32_t count = fields.u32();
    const std::uint32_t stringOffset = fields.u32();
    text.options = int(fields.u32());
    if (!(text.options & NoRect))
        text.box = fields.corners();
    const std::uint32_t advancesOffset = fields.u32();
    // Glyph indices name glyphs of the writer's font, which no other font shares.
    if (!fields.ok() || (text.options & Text::GlyphIndices) || count > 0x7FFFFFF)
        return std::nullopt;
    const std::optional<QByteArrayView> characters = fields.at(stringOffset, count * (wide ? 2 : 1));
    if (!characters)
        return std::nullopt;
    text.bytes = characters->toByteArray();
    text.wide = wide;
    const int step = (text.options & Text::AdvancePairs) ? 2 : 1;
    if (const std::optional<QByteArrayView> advances = fields.at(advancesOffset, count * 4 * step); advances && advancesOffset) {
        text.advances = readAdvances(*advances, step, 0);
        if (step == 2)
            text.verticalAdvances = readAdvances(*advances, step, 1);
    }
    return text;
}

std::vector<Record> extTextOut(Fields& fields, bool wide)
{
    fields.skip(16 + 4 + 8); // bounds, graphics mode, scales
    std::optional<Text> text = readString(fields, wide);
    if (!text)
        return {};
    return {std::move(*text)};
}

std::vector<Record> polyTextOut(Fields& fields, bool wide)
{
    fields.skip(16 + 4 + 8); // bounds, graphics mode, scales
    const std::uint32_t count = fields.u32();
    std::vector<Record> strings;
    for (std::uint32_t i = 0; i < count && fields.ok(); ++i) {
        if (std::optional<Text> text = readString(fields, wide))
            strings.emplace_back(std::move(*text));
    }
    return strings;
}

// Text with its characters in the record, one byte each with the small option, else UTF-16.
std::vector<Record> smallTextOut(Fields& fields)
{
    Text text;
    text.origin = fields.point32();
    const std::uint32_t count = fields.u32();
    text.options = int(fields.u32());
    fields.skip(4 + 8); // graphics mode, scales
    if (!(text.options & NoRect))
        text.box = fields.corners();
    text.wide = !(text.options & SmallChars);
    if (!fields.ok() || count > 0x7FFFFFF || (text.options & Text::GlyphIndices))
        return {};
    text.bytes = fields.bytes(count * (text.wide ? 2 : 1)).toByteArray();
    if (!fields.ok())
        return {};
    return {std::move(text)};
}

} // namespace

std::vector<Record> parseTextRecord(std::uint32_t type, Fields& fields)
{
    switch (type) {
    case EMR_EXTTEXTOUTW: return extTextOut(fields, true);
    case EMR_EXTTEXTOUTA: return extTextOut(fields, false);
    case EMR_POLYTEXTOUTW: return polyTextOut(fields, true);
    case EMR_POLYTEXTOUTA: return polyTextOut(fields, false);
    case EMR_SMALLTEXTOUT: return smallTextOut(fields);
    default: return {};
    }
}

} // namespace kestrel::picture::emf
