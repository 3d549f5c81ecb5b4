/*
 * Sends file names as raw bytes through the conversion to QString and back, and compares both the
 * bytes and the readable form with a table of valid and broken UTF-8.
 */
#include "base/NativeName.h"

#include <QTest>

using namespace kestrel;

// Names as the file system gives them, valid UTF-8 or not, and what a person is shown.
class NativeNameTest : public QObject {
    Q_OBJECT
private slots:
    void everyNameComesBackByteForByte_data();
    void everyNameComesBackByteForByte();
};

void NativeNameTest::everyNameComesBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("ASCII") << QByteArray("a b.bmp") << "a b.bmp";
    QTest::newRow("UTF-8 accents") << QByteArray("caf\xc3\xa9.bmp") << QString::fromUtf8("caf\xc3\xa9.bmp");
    QTest::newRow("outside the BMP") << QByteArray("\xf0\x9f\x90\xa6.ico") << QString::fromUtf8("\xf0\x9f\x90\xa6.ico");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.bmp") << "caf" + bad + ".bmp";
    QTest::newRow("code page 437") << QByteArray("\x82t\x82.bmp") << bad + "t" + bad + ".bmp";
    // E2 82 opens a three-byte sequence that never ends; each stray byte gets its own mark, not
    // one for both.
    QTest::newRow("sequence cut short") << QByteArray("a\xe2\x82") << "a" + bad + bad;
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << bad + bad;
    // Decoded blindly, ED B3 A9 would be U+DCE9, half of a surrogate pair.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xa9") << bad + bad + bad;
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << bad + bad + bad + bad;
    // U+10080 is the UTF-16 pair D800 DC80; the stray 80 after it must not disturb that pair.
    QTest::newRow("kept byte after a valid pair") << QByteArray("\xf0\x90\x82\x80\x80") << QString::fromUtf8("\xf0\x90\x82\x80") + bad;
}

void NativeNameTest::everyNameComesBackByteForByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString name = nameFromNative(bytes);
    QCOMPARE(nativeName(name), bytes);
    QCOMPARE(readableName(name), shown);
    // Converting a second time must give the identical string, not just the same bytes.
    QCOMPARE(nameFromNative(nativeName(name)), name);
}

QTEST_MAIN(NativeNameTest)
#include "NativeNameTest.moc"
