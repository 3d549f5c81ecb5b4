// Jobs given to warm threads: one after another they stay on the thread that ran the last one;
// together they spread over new threads up to the most, then wait their turn; none is lost,
// not even those still waiting when the threads end.
#include "platform/rendering/WarmThreads.h"

#include <QtTest>

#include <atomic>
#include <latch>
#include <set>

using namespace kestrel;

namespace {

// Long enough for a thread that has finished a job to go idle, however loaded the machine.
constexpr auto kSettle = std::chrono::milliseconds(20);

} // namespace

class WarmThreadsTest : public QObject {
    Q_OBJECT
private slots:
    void jobsOneAfterAnotherStayOnOneThread()
    {
        WarmThreads threads(4);
        std::latch allRunning(3);
        for (int i = 0; i < 3; ++i) // three threads, all idle once these are done
            threads.run([&] { allRunning.arrive_and_wait(); });
        allRunning.wait();
        std::this_thread::sleep_for(kSettle);
        std::set<std::thread::id> ran;
        for (int job = 0; job < 8; ++job) {
            std::latch done(1);
            threads.run([&] {
                ran.insert(std::this_thread::get_id());
                done.count_down();
            });
            done.wait();
            std::this_thread::sleep_for(kSettle);
        }
        QCOMPARE(ran.size(), std::size_t(1));
    }

    void busyThreadsAddOnesUpToTheMostThenJobsWait()
    {
        WarmThreads threads(2);
        std::latch bothRunning(2);
        std::latch release(1);
        std::atomic<int> finished = 0;
        std::mutex mutex;
        std::set<std::thread::id> ran;
        const auto job = [&] {
            {
                const std::lock_guard lock(mutex);
                ran.insert(std::this_thread::get_id());
            }
            bothRunning.count_down();
            release.wait();
            ++finished;
        };
        for (int i = 0; i < 3; ++i)
            threads.run(job);
        bothRunning.wait(); // the third could not have started: it would have passed the latch at 0
        QCOMPARE(finished.load(), 0);
        release.count_down();
        QVERIFY(QTest::qWaitFor([&] { return finished == 3; }, 10000));
        QCOMPARE(ran.size(), std::size_t(2));
    }

    void endingLetsRunningAndWaitingJobsFinish()
    {
        std::atomic<int> finished = 0;
        {
            WarmThreads threads(1);
            for (int i = 0; i < 5; ++i)
                threads.run([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    ++finished;
                });
        }
        QCOMPARE(finished.load(), 5);
    }
};

QTEST_GUILESS_MAIN(WarmThreadsTest)
#include "WarmThreadsTest.moc"
