// Replays every input a decoder's fuzzer once failed on, and every corpus file it is seeded
// with, through the fuzzer's own entry point: under the sanitizer build this is the fuzz run
// without the mutations; in the normal build it proves the fixes stay. It runs in a GUI
// application, as the metafile fuzzer does: metafile text needs fonts.
#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

class FuzzReplay : public QObject {
    Q_OBJECT

private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("path");
        int rows = 0;
        for (const QString& folder : {QStringLiteral(KESTREL_FUZZ_FIXTURES), QStringLiteral(KESTREL_FUZZ_SEEDS)}) {
            QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QTest::newRow(qPrintable(QDir(folder).relativeFilePath(path))) << path;
                ++rows;
            }
        }
        if (rows == 0)
            QSKIP("no kept crash inputs, and the shared corpus is not beside the checkout");
    }

    void replay()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), 0);
    }
};

QTEST_MAIN(FuzzReplay)
#include "FuzzReplayTest.moc"
