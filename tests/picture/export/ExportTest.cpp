// Saving as PNG, SVG and PDF: each output parses and has the picture's size; a metafile keeps its
// vectors and text, a bitmap travels as an embedded raster; a failed save leaves no trace.
#include "ExportedFiles.h"
#include "MetafileWriter.h"
#include "PictureTestSupport.h"
#include "picture/export/PictureExport.h"
#include "picture/wmf/WmfDecoder.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::picture;
using kestrel::picture::test::MetafileWriter;

namespace {

// 4 x 3 inches: 384 x 288 pixels at 96 per inch.
Picture textMetafile()
{
    // Metafile objects are numbered in the order they are created, so the pen is 0 and the font 1.
    // Adding an object before either of them would make the select() calls pick the wrong one.
    const QByteArray bytes = MetafileWriter()
                                 .pen(MetafileWriter::PS_SOLID, qRgb(200, 0, 0), 10)
                                 .select(0)
                                 .line(QPoint(0, 0), QPoint(1200, 900))
                                 .font(-150, "Arial")
                                 .select(1)
                                 .textOut(QPoint(100, 300), "Kestrel")
                                 .bytes();
    return decodeWmf(bytes, DecodeLimits{}, 96).value();
}

Picture bitmap()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    // One odd pixel in a corner keeps the picture from being symmetrical, so a flipped or mirrored
    // output differs from the expected one.
    image.setPixel(0, 0, qRgb(255, 0, 0));
    return Picture::fromImage(image);
}

QByteArray written(const Picture& picture, QSize size, ExportFormat format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const Status status = writePicture(picture, size, format, buffer);
    // A failed write is logged, not returned: the caller gets whatever reached the buffer, and its
    // own checks have to judge that.
    if (!status)
        qWarning("write failed: %s", qPrintable(status.error().text));
    return buffer.data();
}

} // namespace

// The formats are checked in memory through written(), and what happens to files on disk through
// savePicture().
class ExportTest : public QObject {
    Q_OBJECT

private slots:
    void pngIsTheRenderedPicture_data()
    {
        QTest::addColumn<bool>("metafile");
        QTest::addColumn<QSize>("size");
        QTest::newRow("metafile at natural size") << true << QSize(384, 288);
        // Scales by 1000 / 384 = 2.6 across but 700 / 288 = 2.4 down, so the size asked for has to
        // win over the picture's own proportions.
        QTest::newRow("metafile drawn larger") << true << QSize(1000, 700);
        QTest::newRow("bitmap enlarged") << false << QSize(30, 20);
    }
    void pngIsTheRenderedPicture()
    {
        QFETCH(bool, metafile);
        QFETCH(QSize, size);
        const Picture picture = metafile ? textMetafile() : bitmap();
        const QImage png = QImage::fromData(written(picture, size, ExportFormat::Png), "PNG");
        QCOMPARE(png.size(), size);
        // The expected image is drawn on a transparent ground, so the PNG has to carry alpha as
        // well as colour.
        const std::optional<QString> difference = test::firstDifference(png, picture.rendered(size, Qt::transparent));
        QVERIFY2(!difference, qPrintable(difference.value_or(QString())));
    }

    void svgKeepsVectorsAndText()
    {
        const test::SvgSummary svg = test::parsedSvg(written(textMetafile(), QSize(384, 288), ExportFormat::Svg));
        QVERIFY(svg.wellFormed);
        QCOMPARE(svg.viewBox, QStringLiteral("0 0 384 288"));
        // The list is searched for a whole entry: the word has to stand in one text element, and
        // letters written one by one would not match.
        QVERIFY2(svg.texts.contains(QStringLiteral("Kestrel")), qPrintable(svg.texts.join(u'|')));
        QVERIFY(svg.paths > 0);
        // An image element here would mean that part of the metafile had been turned into pixels.
        QCOMPARE(svg.images, 0);
    }

    void svgEmbedsABitmap()
    {
        const test::SvgSummary svg = test::parsedSvg(written(bitmap(), QSize(30, 20), ExportFormat::Svg));
        QVERIFY(svg.wellFormed);
        // The view box follows the size asked for, not the 3 x 2 pixels of the image.
        QCOMPARE(svg.viewBox, QStringLiteral("0 0 30 20"));
        QCOMPARE(svg.images, 1);
        QVERIFY(svg.texts.isEmpty());
    }

    void pdfIsOnePageOfThePictureSize_data()
    {
        QTest::addColumn<bool>("metafile");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSizeF>("mediaBox"); // in points, 72 an inch
        QTest::addColumn<QByteArray>("content");
        // Pixels count 96 to the inch and points 72, so 384 becomes 384 * 72 / 96 = 288 and 288
        // becomes 216. "/FontFile" also finds /FontFile2 and /FontFile3.
        QTest::newRow("metafile: text as a font") << true << QSize(384, 288) << QSizeF(288, 216) << QByteArray("/FontFile");
        QTest::newRow("bitmap: an image") << false << QSize(96, 48) << QSizeF(72, 36) << QByteArray("/Subtype /Image");
    }
    void pdfIsOnePageOfThePictureSize()
    {
        QFETCH(bool, metafile);
        QFETCH(QSize, size);
        QFETCH(QSizeF, mediaBox);
        QFETCH(QByteArray, content);
        const QByteArray pdf = written(metafile ? textMetafile() : bitmap(), size, ExportFormat::Pdf);
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(test::pdfPages(pdf), 1);
        // pdfMediaBox() gives 0 x 0 when its pattern finds nothing, so a missing box fails here
        // too.
        QCOMPARE(test::pdfMediaBox(pdf), mediaBox);
        QVERIFY(pdf.contains(content));
    }

    void savingReplacesOnlyWhenEverythingIsWritten()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("out.png"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();

        // Far more pixels than a picture may have: refused before anything is written.
        const Status refused = savePicture(bitmap(), QSize(100000, 100000), ExportFormat::Png, path);
        QVERIFY(!refused);
        QCOMPARE(refused.error().number, int(ErrPictureTooLarge));
        QCOMPARE(test::readFile(path), QByteArray("old"));
        // Hidden files are listed as well, so a temporary file left behind by the refused save
        // would show.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.png"});

        QVERIFY(savePicture(bitmap(), QSize(3, 2), ExportFormat::Png, path));
        // "old" is no PNG, so a size can be read only if the new file has taken its place.
        QCOMPARE(QImage(path).size(), QSize(3, 2));
    }

    void savingIntoAMissingFolderSaysSo()
    {
        QTemporaryDir folder;
        // Nothing creates "gone", so the save must report the missing folder and not make it.
        const Status status = savePicture(bitmap(), QSize(3, 2), ExportFormat::Pdf, folder.filePath("gone/out.pdf"));
        QVERIFY(!status);
        QCOMPARE(status.error().number, int(ErrPathNotFound));
    }
};

QTEST_MAIN(ExportTest)
#include "ExportTest.moc"
