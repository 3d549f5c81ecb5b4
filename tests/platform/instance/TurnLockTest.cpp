// The turn at the door: one holder at a time, given back when its holder goes, also when the
// holder is another process that is killed while it holds it.
#include "platform/instance/TurnLock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel::handover;

namespace {

constexpr int kShortWaitMs = 50;

bool taken(const QString& path, int waitMs = kShortWaitMs)
{
    TurnLock turn(path);
    return turn.take(QDeadlineTimer(waitMs));
}

} // namespace

class TurnLockTest : public QObject {
    Q_OBJECT

private slots:
    void oneHolderAtATime()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kestrel.turn");
        {
            TurnLock first(path);
            QVERIFY(first.take(QDeadlineTimer(kShortWaitMs)));
            QVERIFY(!taken(path));
        }
        QVERIFY(taken(path));
        QVERIFY(taken(path)); // nothing is left behind by the one before
    }

    void aHolderKilledGivesTheTurnBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kestrel.turn");
        // The shell takes the turn with flock(1) and becomes the sleep that holds it.
        QProcess holder;
        holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock 9 && exec sleep 30"), path});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY(!taken(path, 0));
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QVERIFY(taken(path));
    }

    void aTurnThatCannotBeHadIsRefusedAtOnce()
    {
        QVERIFY(!taken(QString()));
        QVERIFY(!taken(QStringLiteral("/nonexistent-folder/kestrel.turn")));
    }
};

QTEST_GUILESS_MAIN(TurnLockTest)
#include "TurnLockTest.moc"
