#pragma once

// What a saved SVG or PDF holds, read back as a reader of those files would: the SVG parsed as
// XML, the PDF's pages and their size found in its objects.
#include <QByteArray>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringList>
#include <QXmlStreamReader>
#include <QtGlobal>

namespace kestrel::picture::test {

struct SvgSummary {
    bool wellFormed = false;
    QString viewBox;
    QStringList texts;
    int images = 0;
    int paths = 0;
};

inline SvgSummary parsedSvg(const QByteArray& svg)
{
    SvgSummary summary;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"svg")
            summary.viewBox = reader.attributes().value("viewBox").toString();
        else if (reader.name() == u"text")
            summary.texts << reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        else if (reader.name() == u"image")
            ++summary.images;
        else if (reader.name() == u"path" || reader.name() == u"polyline")
            ++summary.paths;
    }
    summary.wellFormed = !reader.hasError();
    return summary;
}

inline int pdfPages(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int pages = 0;
    for (QRegularExpressionMatchIterator it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++pages;
    return pages;
}

// The first page's width and height in points.
inline QSizeF pdfMediaBox(const QByteArray& pdf)
{
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

} // namespace kestrel::picture::test
