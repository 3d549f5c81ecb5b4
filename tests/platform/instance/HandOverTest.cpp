// The hand-over between two starts: the socket's message and the bus's file URIs carry names byte
// for byte, refuse what does not fit, and a frame's socket drops a bad message and goes on.
#include "base/NativeName.h"
#include "platform/instance/HandOver.h"
#include "platform/instance/LocalDoor.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace kestrel;
using namespace kestrel::handover;

namespace {

// A Latin-1 name from an old archive: not UTF-8, kept as its bytes.
const QString kLatin1Name = nameFromNative("/pictures/\xe9t\xe9 50%.bmp");

// Counts and lengths travel as four bytes, most significant first: field(5) gives 00 00 00 05.
QByteArray field(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The leading field counts the body without itself. One path "/a.bmp" makes a body of 4 + 4 + 6 =
// 14 bytes, so the field says 14 and the whole message is 18 bytes.
QByteArray message(const QByteArray& body) { return field(quint32(body.size())) + body; }

// Sends raw bytes to the socket and returns what the frame answered before it closed.
QByteArray sendRaw(const QString& socketPath, const QByteArray& bytes)
{
    // The door under test lives in this same thread, so the wait must keep the event loop turning;
    // a blocking read would starve the door and no answer could come. An empty result means that
    // nothing was answered before the close or the deadline, while a failed connection returns a
    // text that no test expects.
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return "not connected";
    socket.write(bytes);
    socket.flush();
    const QDeadlineTimer deadline(7000);
    while (socket.state() != QLocalSocket::UnconnectedState && socket.bytesAvailable() == 0 && !deadline.hasExpired())
        QTest::qWait(20);
    return socket.readAll();
}

} // namespace

class HandOverTest : public QObject {
    Q_OBJECT

private slots:
    void messageCarriesPathsByteForByte();
    void malformedMessagesAreRefused_data();
    void malformedMessagesAreRefused();
    void fileUrisCarryPathsByteForByte();
    void foreignUrisAreRefused_data();
    void foreignUrisAreRefused();
    void socketDoorHandsOverAndDropsBadMessages();
    void socketDoorWithNobodyBehindIt();
};

void HandOverTest::messageCarriesPathsByteForByte()
{
    const QStringList paths{QStringLiteral("/home/ann/a b.bmp"), kLatin1Name, QStringLiteral("/x/Ünïcödé.wmf"), QStringLiteral("/x/a.bmp")};
    QVERIFY(fits(paths));
    const QByteArray sent = encode(paths);
    // messageSize reads just the leading field and gives the size of the whole message, those four
    // bytes included.
    QCOMPARE(messageSize(sent.left(4)), sent.size());
    QCOMPARE(decode(sent), paths);
    // An empty list is a valid message and comes back as an empty list, not as the nullopt of a
    // refusal.
    QCOMPARE(decode(encode({})), QStringList());
}

void HandOverTest::malformedMessagesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray path = "/a.bmp";
    // A sound body, with count 1, length 6 and the path, from which several rows are bent in one
    // place each.
    const QByteArray one = field(1) + field(quint32(path.size())) + path;
    // Empty bytes mark the control row: the test then decodes a sound message built by the same
    // helpers, which shows that the other rows fail for their defect and not for their framing.
    QTest::newRow("whole, for comparison") << QByteArray();
    QTest::newRow("cut short") << message(one).chopped(1);
    // The leading field counts the extra byte too, so the mismatch shows only once the paths have
    // been read.
    QTest::newRow("bytes after the paths") << message(one + "x");
    QTest::newRow("count past the paths") << message(field(2) + one.mid(4));
    QTest::newRow("path length past the end") << message(field(1) + field(100) + path);
    QTest::newRow("relative path") << message(field(1) + field(5) + "a.bmp");
    QTest::newRow("empty path") << message(field(1) + field(0));
    // The size is given because a plain literal would end at the NUL and leave "/a".
    QTest::newRow("NUL in the path") << message(field(1) + field(7) + QByteArray("/a\0.bmp", 7));
    // The slash and 4095 letters make 4096 bytes, which leaves no room for the terminating NUL
    // that PATH_MAX includes.
    QTest::newRow("path longer than PATH_MAX") << message(field(1) + field(4096) + '/' + QByteArray(4095, 'a'));
    QTest::newRow("too many paths") << message(field(quint32(kMaxPaths + 1)) + one.mid(4));
    // Since the field leaves out its own four bytes, this value announces a message four bytes
    // over the bound.
    QTest::newRow("length field past the bound") << field(quint32(kMaxMessageBytes)) + one;
}

void HandOverTest::malformedMessagesAreRefused()
{
    QFETCH(QByteArray, bytes);
    if (bytes.isEmpty()) {
        QCOMPARE(decode(message(field(1) + field(6) + "/a.bmp")), QStringList{QStringLiteral("/a.bmp")});
        return;
    }
    QCOMPARE(decode(bytes), std::nullopt);
}

void HandOverTest::fileUrisCarryPathsByteForByte()
{
    QCOMPARE(fileUri(QStringLiteral("/home/ann/a b#1.bmp")), QStringLiteral("file:///home/ann/a%20b%231.bmp"));
    // The byte E9 is escaped as it stands, not as the UTF-8 pair C3 A9, and the name's own percent
    // sign becomes %25 so that decoding cannot take it for an escape.
    QCOMPARE(fileUri(kLatin1Name), QStringLiteral("file:///pictures/%E9t%E9%2050%25.bmp"));
    // A raw question mark would begin a query, which pathOfFileUri refuses, so this round trip
    // needs it escaped.
    for (const QString& path : {kLatin1Name, QStringLiteral("/x/Ünïcödé.wmf"), QStringLiteral("/a?b&c;d.bmp")})
        QCOMPARE(pathOfFileUri(fileUri(path)), path);
    QCOMPARE(pathOfFileUri(QStringLiteral("file://localhost/tmp/a.bmp")), QStringLiteral("/tmp/a.bmp"));
    QCOMPARE(pathOfFileUri(QStringLiteral("FILE:///tmp/a.bmp")), QStringLiteral("/tmp/a.bmp"));
}

void HandOverTest::foreignUrisAreRefused_data()
{
    QTest::addColumn<QString>("uri");
    QTest::newRow("another scheme") << QStringLiteral("sftp://host/tmp/a.bmp");
    QTest::newRow("another host") << QStringLiteral("file://host/tmp/a.bmp");
    QTest::newRow("relative") << QStringLiteral("file:a.bmp");
    QTest::newRow("a query") << QStringLiteral("file:///tmp/a.bmp?x=1");
    QTest::newRow("a fragment") << QStringLiteral("file:///tmp/a.bmp#x");
    QTest::newRow("NUL, encoded") << QStringLiteral("file:///tmp/a%00.bmp");
    QTest::newRow("a raw space") << QStringLiteral("file:///tmp/a b.bmp");
    QTest::newRow("a raw non-ASCII letter") << QStringLiteral("file:///tmp/é.bmp");
    QTest::newRow("a plain path") << QStringLiteral("/tmp/a.bmp");
}

void HandOverTest::foreignUrisAreRefused()
{
    QFETCH(QString, uri);
    QCOMPARE(pathOfFileUri(uri), std::nullopt);
}

// After every kind of bad message, and one that never ends, the door still takes a good one.
void HandOverTest::socketDoorHandsOverAndDropsBadMessages()
{
    QTemporaryDir folder;
    const QString socketPath = folder.filePath(QStringLiteral("door"));
    LocalDoor frame(socketPath);
    QVERIFY(frame.open(false));
    // The mask keeps the read and write bits of group and others; none may be set, so the socket
    // is open to its owner alone.
    QCOMPARE(QFile::permissions(socketPath) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QSignalSpy arrived(&frame, &Door::pathsArrived);

    // This connection stays open and silent through the exchanges below, so they also show that an
    // idle client does not hold up the others.
    QLocalSocket silent;
    silent.connectToServer(socketPath);
    QVERIFY(silent.waitForConnected(2000));
    QCOMPARE(sendRaw(socketPath, message(field(1) + field(5) + "a.bmp")), QByteArray());
    QCOMPARE(sendRaw(socketPath, field(quint32(kMaxMessageBytes)) + QByteArray(64 * 1024, 'x')), QByteArray());
    // The message itself is sound, but bytes past its announced end spoil the whole of it: no path
    // is handed over.
    QCOMPARE(sendRaw(socketPath, encode({QStringLiteral("/a.bmp")}) + "trailing"), QByteArray());
    QCOMPARE(arrived.count(), 0);

    const QStringList paths{QStringLiteral("/b.wmf"), kLatin1Name};
    QCOMPARE(sendRaw(socketPath, encode(paths)), QByteArray(1, kTaken));
    // The answer byte may be read before the signal is emitted, so the count is waited for.
    QTRY_COMPARE(arrived.count(), 1);
    QCOMPARE(arrived.front().front().toStringList(), paths);
    // The connection that never sent anything is closed by the frame in the end.
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState, 7000);
}

// No socket, or a file left behind by a frame that ended at once, is nobody; the next frame
// takes the place.
void HandOverTest::socketDoorWithNobodyBehindIt()
{
    QTemporaryDir folder;
    const QString socketPath = folder.filePath(QStringLiteral("door"));
    LocalDoor start(socketPath);
    QCOMPARE(start.knock({}, QDeadlineTimer(2000)), Knock::Nobody);
    // A plain file stands in for the leftover socket: the path exists, yet nobody listens there.
    QFile stale(socketPath);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QCOMPARE(start.knock({}, QDeadlineTimer(2000)), Knock::Nobody);
    // Opening must succeed although the stale file still occupies the path.
    QVERIFY(start.open(false));
}

QTEST_GUILESS_MAIN(HandOverTest)
#include "HandOverTest.moc"
