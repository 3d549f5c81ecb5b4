/*
 * Parses the bytes once under default decode limits and turns the result into display lines in a
 * fixed order. A failed parse yields two lines, the kind and the parser's error text. Otherwise
 * the helpers read the parsed header and walk its records, one pass for fonts and one for bitmaps.
 * A damage line appears when the parser noted damage in a file it could still read.
 */
#include "picture/wmf/WmfProperties.h"

#include "picture/Limits.h"
#include "picture/wmf/WmfParser.h"

namespace kestrel::picture {

namespace {

using namespace wmf;

QString frameLine(const ParsedMetafile& metafile)
{
    if (!metafile.placeable)
        return QStringLiteral("Frame: not stated (no placeable header)");
    const QRectF bounds = metafile.placeable->bounds;
    QString line = QStringLiteral("Frame: %1, %2 to %3, %4")
                       .arg(bounds.left()).arg(bounds.top()).arg(bounds.right()).arg(bounds.bottom());
    const int inch = metafile.placeable->unitsPerInch;
    // Zero or a negative count would spoil the division, so the inch part is then left out. A
    // width of 2880 at 1440 units per inch reads "2.00".
    if (inch > 0)
        line += QStringLiteral(" at %1 units per inch (%2 x %3 inches)")
                    .arg(inch).arg(bounds.width() / inch, 0, 'f', 2).arg(bounds.height() / inch, 0, 'f', 2);
    return line;
}

QStringList fontsNamed(const ParsedMetafile& metafile)
{
    QStringList fonts;
    for (const Record& record : metafile.records) {
        const auto* created = std::get_if<CreateObject>(&record);
        // Null unless the record creates an object that is set and is a font. Faces keep the order
        // of first appearance, each listed once.
        const auto* font = created && created->object ? std::get_if<FontObject>(created->object.get()) : nullptr;
        if (font && !fonts.contains(font->face))
            fonts << font->face;
    }
    return fonts;
}

QStringList bitmapsCarried(const ParsedMetafile& metafile)
{
    QStringList bitmaps;
    for (const Record& record : metafile.records) {
        const auto* blit = std::get_if<Blit>(&record);
        // Equal sizes are not merged, so the count is of blits that carry an image.
        if (blit && blit->image)
            bitmaps << QStringLiteral("%1 x %2").arg(blit->image->width()).arg(blit->image->height());
    }
    return bitmaps;
}

// A file may name thousands; the first ones are listed and the rest counted.
QString listed(const QStringList& items)
{
    constexpr qsizetype kListed = 16;
    if (items.isEmpty())
        return QStringLiteral("none");
    QString text = items.mid(0, kListed).join(QStringLiteral(", "));
    // Twenty items give the first 16, then "and 4 more".
    if (items.size() > kListed)
        text += QStringLiteral(" and %1 more").arg(items.size() - kListed);
    return text;
}

} // namespace

QStringList describeWmf(QByteArrayView fileBytes)
{
    const Result<ParsedMetafile> parsed = parseWmf(fileBytes, DecodeLimits{});
    if (!parsed)
        return {QStringLiteral("Kind: metafile"), QStringLiteral("Header: %1").arg(parsed.error().text)};
    QStringList lines{QStringLiteral("Kind: Windows metafile%1").arg(parsed->placeable ? QStringLiteral(", placeable") : QString()),
                      frameLine(parsed.value()),
                      QStringLiteral("Records: %1").arg(parsed->walkedRecords)};
    if (!parsed->damage.isEmpty())
        lines << QStringLiteral("Damage: %1").arg(parsed->damage);
    lines << QStringLiteral("Fonts: %1").arg(listed(fontsNamed(parsed.value())))
          << QStringLiteral("Bitmaps: %1").arg(listed(bitmapsCarried(parsed.value())));
    return lines;
}

} // namespace kestrel::picture
