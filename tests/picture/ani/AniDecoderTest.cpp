/*
 * Writes animated cursors in memory and checks what the decoder makes of them: the steps to play,
 * the errors for files it refuses, the pixel limit across frames, and the property lines. Each
 * frame is one solid colour, so a single pixel tells which frame a step shows, even after damaged
 * frames have been dropped. The step cases go through decodePicture with a file name, while the
 * refusals, the limit and the cut files call decodeAni directly. Each test starts from its own
 * AniLayout and changes only the fields its case is about.
 */
#include "AniWriter.h"
#include "picture/Loader.h"
#include "picture/ani/AniDecoder.h"

#include <QTest>

using namespace kestrel;
using namespace kestrel::picture;
using namespace kestrel::picture::test;

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Sets only the icons; the header's rate of 10 jiffies that the tests expect comes from the
// layout's defaults.
AniLayout threeFrames()
{
    AniLayout layout;
    layout.icons = {solidCursor(8, kRed), solidCursor(8, kGreen), solidCursor(8, kBlue)};
    return layout;
}

// Each step as "colour of its frame / jiffies", e.g. "ff0000/10".
QStringList stepsOf(const Picture& picture)
{
    QStringList steps;
    for (const Animation::Step& step : picture.animation()->steps) {
        // The step's number indexes the decoded frames, so it must already allow for dropped ones.
        // The mask removes the alpha byte, which would otherwise turn "ff0000" into "ffff0000".
        const QRgb colour = picture.animation()->frames[step.frame].image.pixel(0, 0) & 0xFFFFFF;
        steps << QStringLiteral("%1/%2").arg(colour, 6, 16, QLatin1Char('0')).arg(step.jiffies);
    }
    return steps;
}

} // namespace

class AniDecoderTest : public QObject {
    Q_OBJECT

private slots:
    void stepsFollowTheSequenceAndTheRates_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("steps");

        QTest::newRow("the frames in order at the header's rate") << aniFile(threeFrames())
            << QStringList{"ff0000/10", "00ff00/10", "0000ff/10"};
        AniLayout sequenced = threeFrames();
        sequenced.sequence = {2, 0, 2, 1};
        // Rates go with steps, not frames: frame 2 is shown first for 5 jiffies and later for 7.
        sequenced.rates = {5, 0, 7, 3};
        QTest::newRow("a sequence with rates; a rate of 0 counts as 1") << aniFile(sequenced)
            << QStringList{"0000ff/5", "ff0000/1", "0000ff/7", "00ff00/3"};
        AniLayout missing = threeFrames();
        missing.sequence = {0, 9, 1, 0xFFFFFFFF};
        QTest::newRow("steps naming frames that do not exist are left out") << aniFile(missing)
            << QStringList{"ff0000/10", "00ff00/10"};
        AniLayout broken = threeFrames();
        broken.icons[1] = QByteArray("not an icon at all");
        // The sequence counts frames as stored, the broken one included. Both steps on frame 1 go,
        // and 2 and 0 stay as blue and red.
        broken.sequence = {1, 2, 1, 0};
        QTest::newRow("a frame that fails drops its steps") << aniFile(broken) << QStringList{"0000ff/10", "ff0000/10"};
        AniLayout onlyBroken = threeFrames();
        onlyBroken.icons[0] = QByteArray("garbage");
        // Every step names the broken frame, so the sequence yields nothing and the frames that
        // decoded are played in order instead.
        onlyBroken.sequence = {0, 0};
        QTest::newRow("no step left: each sound frame once") << aniFile(onlyBroken)
            << QStringList{"00ff00/10", "0000ff/10"};
        QByteArray cut = aniFile(threeFrames());
        const qsizetype lastIcon = cut.lastIndexOf("icon");
        // Keeps the last icon chunk's 8 bytes of id and size and 10 bytes of its data, so its
        // stated size runs past the end of the file.
        cut.truncate(lastIcon + 8 + 10);
        QTest::newRow("a chunk past the end keeps the frames before it") << cut << QStringList{"ff0000/10", "00ff00/10"};
    }

    void stepsFollowTheSequenceAndTheRates()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, steps);
        const Result<Picture> picture = decodePicture(file, QStringLiteral("moving.ani"), DecodeLimits{}, 96);
        QVERIFY2(picture.ok(), picture.ok() ? "" : qPrintable(picture.error().text));
        QCOMPARE(stepsOf(picture.value()), steps);
        QCOMPARE(picture->storedFormat().kind, QStringLiteral("animated cursor"));
        // Holds for each row, including the one whose first frame is broken, so the hotspot cannot
        // depend on frame 0 decoding.
        QCOMPARE(picture->hotspot(), std::optional<QPoint>(QPoint(4, 4)));
    }

    void refusalsSayWhatWasWrong_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");

        AniLayout million = threeFrames();
        // Only the header's count is raised; the file still holds three icons, so the refusal
        // rests on the stated number.
        million.frames = 1000000;
        QTest::newRow("a million frames") << aniFile(million) << int(ErrPictureTooLarge)
            << "the animated cursor has 1000000 frames, more than the 4096 allowed";
        AniLayout manySteps = threeFrames();
        manySteps.steps = 0x7FFFFFFF;
        QTest::newRow("two billion steps") << aniFile(manySteps) << int(ErrPictureTooLarge)
            << "the animated cursor has 2147483647 steps, more than the 65536 allowed";
        QByteArray noHeader = aniFile(threeFrames());
        // The replacement has the same length, so the chunks after it stay where their sizes say.
        noHeader.replace("anih", "xxxx");
        QTest::newRow("no anih header") << noHeader << int(ErrCorruptPicture) << "the animated cursor has no anih header";
        AniLayout none;
        QTest::newRow("no frames") << aniFile(none) << int(ErrCorruptPicture) << "the animated cursor holds no frames";
        AniLayout allBroken;
        // When no frame is left, the error carries the frame's own reason, with frames counted
        // from 1.
        allBroken.icons = {QByteArray(10, 'x')};
        QTest::newRow("no frame decodes") << aniFile(allBroken) << int(ErrInvalidPicture)
            << "frame 1: the file does not start with an icon header";
    }

    void refusalsSayWhatWasWrong()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, number);
        QFETCH(QString, text);
        const Result<Picture> picture = decodeAni(file, DecodeLimits{});
        QVERIFY(!picture.ok());
        QCOMPARE(picture.error().number, number);
        QCOMPARE(picture.error().text, text);
    }

    void theFramesShareOnePixelLimit()
    {
        AniLayout layout;
        layout.icons = {solidCursor(16, kRed), solidCursor(16, kGreen), solidCursor(16, kBlue)};
        DecodeLimits limits;
        // Room for 512 pixels: two frames of 256 fit and the third would make 768. The animation
        // is kept with the first two frames rather than refused.
        limits.pixels = 2 * 16 * 16;
        const Result<Picture> picture = decodeAni(aniFile(layout), limits);
        QVERIFY(picture.ok());
        QCOMPARE(picture->animation()->frames.size(), std::size_t(2));
        QCOMPARE(picture->pixelBytes(), qint64(2 * 16 * 16 * 4));
    }

    void everyCutOfAFileDecodesOrIsRefused()
    {
        AniLayout layout = threeFrames();
        layout.sequence = {0, 1, 2};
        layout.rates = {1, 2, 3};
        layout.title = "Moving";
        const QByteArray file = aniFile(layout);
        // Tries each length from 0 to one byte short of the whole, so cuts fall inside chunk
        // headers, the sequence, the rates and the title. Either result is accepted, but a refusal
        // must have a text.
        for (qsizetype size = 0; size < file.size(); ++size) {
            const Result<Picture> picture = decodeAni(file.first(size), DecodeLimits{});
            QVERIFY(picture.ok() || !picture.error().text.isEmpty());
        }
    }

    void propertiesNameTheFramesTimingTitleAndAuthor()
    {
        AniLayout layout = threeFrames();
        layout.sequence = {0, 1, 2, 1};
        layout.rates = {6, 6, 6, 6};
        layout.title = "Spinning wheel";
        layout.author = "A. Painter";
        // The size line reports the header's fields, which are 0 here, although the stored cursors
        // are 8 pixels wide.
        QCOMPARE(describePicture(aniFile(layout), QStringLiteral("wheel.ani")),
                 (QStringList{"Kind: animated cursor", "Frames: 3 stated, 3 stored",
                              "Steps: 4, in a sequence of their own", "Timing: a rate for each step (the first 6 jiffies)",
                              "Size: 0 x 0, 0-bit", "Title: Spinning wheel", "Author: A. Painter"}));
    }
};

QTEST_MAIN(AniDecoderTest)
#include "AniDecoderTest.moc"
