// Every file that the collections and the fuzzers keep for hurting a decoder, and the costly
// files tools/make-bombs.py makes: each is a clean refusal or a sound picture, through the same
// loader the viewer opens files with.
#include "PictureTestSupport.h"
#include "picture/Loader.h"
#include "picture/PictureMemory.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::picture;

class HostileSetsTest : public QObject {
    Q_OBJECT

    QTemporaryDir bombs_;

private slots:
    void initTestCase()
    {
        QVERIFY(bombs_.isValid());
        QCOMPARE(QProcess::execute(QStringLiteral("python3"), {QStringLiteral(KESTREL_BOMB_SCRIPT), bombs_.path()}), 0);
        // A budget the bitmap bomb passes: it must be refused before its gigabyte is taken.
        setPictureMemoryBudget(qint64(256) << 20);
    }

    void cleanupTestCase() { setPictureMemoryBudget(0); }

    void cleanRefusalOrSoundPicture_data()
    {
        QTest::addColumn<QString>("path");
        const struct {
            QString folder;
            QStringList patterns;
        } sets[] = {
            {QStringLiteral(KESTREL_CORPUS_DIR "/bmpsuite/b"), {"*"}},
            {QStringLiteral(KESTREL_CORPUS_DIR "/ico/malformed"), {"*"}},
            {QStringLiteral(KESTREL_CORPUS_DIR "/wmf"), {"kestrel-bad-*"}},
            {QStringLiteral(KESTREL_TEST_DATA_DIR "/picture"), {"*"}},
            {bombs_.path(), {"*"}},
        };
        for (const auto& set : sets) {
            QDirIterator files(set.folder, set.patterns, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QTest::newRow(qPrintable(QFileInfo(path).dir().dirName() + u'/' + files.fileName())) << path;
            }
        }
    }

    void cleanRefusalOrSoundPicture()
    {
        QFETCH(QString, path);
        const Result<Picture> picture = loadPicture(path, DecodeLimits{}, 96);
        if (!picture) {
            const Error& error = picture.error();
            QVERIFY2(!errorText(error.number).startsWith(QStringLiteral("Unexpected")), qPrintable(error.text));
            QVERIFY(!error.text.isEmpty());
            return;
        }
        QVERIFY(!picture->naturalSize().isEmpty());
        if (!picture->isMetafile()) {
            QCOMPARE(picture->image().size(), picture->naturalSize());
            QVERIFY(test::isPaintReady(picture->image().format()));
        }
        QVERIFY(!picture->rendered(QSize(32, 24), Qt::white).isNull());
    }
};

QTEST_MAIN(HostileSetsTest)
#include "HostileSetsTest.moc"
