// Metafiles and animated cursors read by any Qt program through QImageReader: found by content
// and by name, the natural size, sharp drawing at a scaled size, and Qt's own readers keeping
// bitmaps and icons.
#include "AniWriter.h"
#include "MetafileWriter.h"
#include "PictureTestSupport.h"
#include "picture/Formats.h"
#include "picture/Loader.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrel;

namespace {

const QString samples = QStringLiteral(KESTREL_SAMPLES_DIR "/");
const QString corpus = QStringLiteral(KESTREL_CORPUS_DIR "/");

picture::Picture loaded(const QString& path)
{
    return picture::loadPicture(path, picture::DecodeLimits{}, 96).value();
}

} // namespace

class ImageFormatTest : public QObject {
    Q_OBJECT

    QTemporaryDir written_;

private slots:
    // The plugin's metadata is written out by hand: it must name every row of the table of
    // formats offered to other programs with all its MIME types, and no other row.
    void metadataNamesTheMetafileFormatsOfTheTable()
    {
        QList<QByteArray> metafileNames;
        for (const picture::PictureFormat& format : picture::pictureFormats()) {
            if (format.offeredToOtherPrograms)
                metafileNames << format.extensions.front().extension;
        }
        QVERIFY(!metafileNames.isEmpty());
        for (const picture::PictureFormat& format : picture::pictureFormats()) {
            const QList<QByteArray> expected{format.extensions.front().extension};
            for (const QString& type : picture::mimeTypesOf(format)) {
                QList<QByteArray> ours = QImageReader::imageFormatsForMimeType(type.toLatin1());
                ours.removeIf([&](const QByteArray& name) { return !metafileNames.contains(name); });
                QCOMPARE(ours, format.offeredToOtherPrograms ? expected : QList<QByteArray>());
            }
        }
        for (const QByteArray& name : metafileNames)
            QVERIFY2(QImageReader::supportedImageFormats().contains(name), name.constData());
    }

    void pictureIsReadAtItsNaturalSize_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name"); // the file copied under this name
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("metafile by its extension") << samples + "shapes.wmf" << "shapes.wmf" << QByteArray("wmf");
        QTest::newRow("metafile by its content alone") << samples + "shapes.wmf" << "shapes.data" << QByteArray("wmf");
        const QString emf = corpus + "emf/LibreOffice_TestDrawString.emf";
        if (QFileInfo::exists(emf)) {
            QTest::newRow("enhanced metafile by its extension") << emf << "text.emf" << QByteArray("emf");
            QTest::newRow("enhanced metafile by its content alone") << emf << "text.data" << QByteArray("emf");
        }
        // Its first step shows the second frame.
        const QString ani = written_.filePath("steps.ani");
        picture::test::AniLayout layout;
        layout.icons = {picture::test::solidCursor(32, qRgb(200, 0, 0)), picture::test::solidCursor(32, qRgb(0, 0, 200))};
        layout.sequence = {1, 0};
        QFile file(ani);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(picture::test::aniFile(layout));
        file.close();
        QTest::newRow("animated cursor by its content alone") << ani << "steps.data" << QByteArray("ani");
    }
    void pictureIsReadAtItsNaturalSize()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QVERIFY(QFile::copy(source, path));
        const picture::Picture expected = loaded(path);
        QImageReader reader(path);
        QVERIFY(reader.canRead());
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), expected.naturalSize());
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        const std::optional<QString> difference =
            picture::test::firstDifference(image, expected.rendered(expected.naturalSize(), Qt::transparent));
        QVERIFY2(!difference, qPrintable(difference.value_or(QString())));
    }

    void scaledSizeIsDrawnSharp()
    {
        const picture::Picture expected = loaded(samples + "shapes.wmf");
        const QSize size = expected.naturalSize() * 3;
        QImageReader reader(samples + "shapes.wmf");
        QVERIFY(reader.supportsOption(QImageIOHandler::ScaledSize));
        reader.setScaledSize(size);
        const QImage image = reader.read();
        QCOMPARE(image.size(), size);
        const std::optional<QString> difference =
            picture::test::firstDifference(image, expected.rendered(size, Qt::transparent));
        QVERIFY2(!difference, qPrintable(difference.value_or(QString())));
    }

    void damagedMetafileIsAnError()
    {
        QByteArray bytes = picture::test::readFile(samples + "shapes.wmf").left(30);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "wmf");
        QVERIFY(reader.read().isNull());
    }

    // Animated cursors are RIFF files, and so are pictures other readers take (WebP) and sound:
    // only the animated cursor's form type is ours.
    // Minutes of drawing stop at the plugin's own time limit, and the read fails: the host is
    // not held, and no half-drawn picture passes for the file.
    void longPlayStopsAtTheTimeLimit()
    {
        QByteArray bytes = picture::test::coveringEllipses(200000);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("wmf"));
        QCOMPARE(reader.size(), QSize(1067, 1067));
        QTest::ignoreMessage(QtWarningMsg, "kestrel-imageformat: the picture took too long to draw");
        QVERIFY(reader.read().isNull());
        QCOMPARE(reader.error(), QImageReader::InvalidDataError);
    }

    void otherRiffFilesAreNotClaimed()
    {
        QByteArray bytes = QByteArray("RIFF") + QByteArray(4, '\x20') + "WEBPVP8 " + QByteArray(48, '\0');
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QVERIFY(QImageReader(&buffer).format() != "ani");
    }

    void qtKeepsItsOwnFormats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bitmap") << "sunset.bmp" << QByteArray("bmp");
        QTest::newRow("icon") << "orange.ico" << QByteArray("ico");
        QTest::newRow("cursor") << "arrow.cur" << QByteArray("ico"); // Qt's icon reader reads both
    }
    void qtKeepsItsOwnFormats()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        QImageReader reader(samples + file);
        QCOMPARE(reader.format(), format);
        QByteArray bytes = picture::test::readFile(samples + file);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(QImageReader(&buffer).format(), format);
    }
};

QTEST_MAIN(ImageFormatTest)
#include "ImageFormatTest.moc"
