// Replays every input the fuzzer once crashed or hung on, and every corpus metafile, through
// the same decode-and-play step the fuzzer runs.
#include "PlayMetafile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class WmfFuzzReplay : public QObject {
    Q_OBJECT

private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("path");
        int rows = 0;
        for (const QString& folder : {QStringLiteral(KESTREL_TEST_DATA_DIR "/picture/fuzz-wmf"),
                                      QStringLiteral(KESTREL_CORPUS_DIR "/wmf")}) {
            const QDir dir(folder);
            for (const QString& name : dir.entryList({"*"}, QDir::Files, QDir::Name)) {
                QTest::newRow(qPrintable(name)) << dir.filePath(name);
                ++rows;
            }
        }
        if (rows == 0)
            QTest::newRow("none") << QString();
    }

    void replay()
    {
        QFETCH(QString, path);
        if (path.isEmpty())
            QSKIP("no fixtures and no shared corpus");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        kestrel::picture::fuzz::decodeAndPlay(file.readAll()); // passes by returning
    }
};

QTEST_MAIN(WmfFuzzReplay)
#include "tst_replay.moc"
