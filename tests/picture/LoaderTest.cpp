// The loader's entry point: file errors mapped to the numbers the windows expect, the kind
// taken from the bytes rather than the name, and kestrel-render as scripts use it.
#include "BitmapWriter.h"
#include "EmfWriter.h"
#include "MetafileWriter.h"
#include "picture/Loader.h"
#include "picture/bmp/BmpDecoder.h"
#include "picture/PictureMemory.h"

#include <QDirIterator>
#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kestrel;
using namespace kestrel::picture;
using namespace kestrel::picture::test;

namespace {

// A 2 x 1 bitmap: red, then blue.
QByteArray redBlueBitmap()
{
    // Pixels are stored blue, green, red, so 00 00 ff is red and ff 00 00 is blue; two zero bytes
    // then pad the 6-byte row to 8. The explicit length is needed because the literal contains
    // zero bytes, which would otherwise end it early.
    return bmpFile({2, 1, 24, 0, {}, {}, 0, QByteArray("\x00\x00\xff\xff\x00\x00\x00\x00", 8)});
}

// The trailing 2 marks the file as a cursor. In a cursor's directory entry the two fields that
// hold planes and bit depth for an icon hold the hotspot instead, so 3 and 1 here mean the point
// (3, 1).
QByteArray cursorWithHotspot()
{
    const QByteArray pixels(4 * 4 * 4, '\xff');
    // The mask has one bit per pixel and rows padded to four bytes, so four rows take 16 bytes.
    const QByteArray mask(4 * 4, 0);
    // The DIB states a height of 8 for a 4-pixel picture, because the colour rows and the mask
    // rows are counted together.
    return iconFile({IconImage{4, 4, 3, 1, packedDib({4, 8, 32, 0, {}, {}, 0, pixels + mask}), -1}}, 2);
}

// A listening Unix socket at `path`; closed when the test ends.
int bindSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // Copying at most one byte less than the field leaves the final zero of the zeroed address in
    // place, so the path stays terminated.
    std::memcpy(address.sun_path, native.constData(), std::min(native.size(), qsizetype(sizeof address.sun_path - 1)));
    // Binding is what creates the file at the path. Closing the descriptor later does not remove
    // it; the temporary folder does.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    return -1;
}

// Replaces whatever the file held, and closes it on return, so the loader then sees the complete
// bytes. A failed QVERIFY records the failure but returns only from this helper, not from the test
// that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Lets the hotspot column carry an optional point through QTest::addColumn and QFETCH. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QPoint>)

class LoaderTest : public QObject {
    Q_OBJECT

private slots:
    // When this check fails, Qt Test runs none of the test functions, so they can rely on the
    // folder being there.
    void initTestCase() { QVERIFY(folder_.isValid()); }
    // Runs after each test, also when a check has returned early, so the small budget of one test
    // cannot make the loads of a later one fail.
    void cleanup() { setPictureMemoryBudget(0); }

    void fileErrorsHaveTheirNumbers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        writeFile(folder_.filePath("empty.bmp"), {});
        writeFile(folder_.filePath("notes.bmp"), "just some words");
        QVERIFY(::mkfifo(QFile::encodeName(folder_.filePath("pipe.bmp")).constData(), 0600) == 0);
        QVERIFY(QFile::link(folder_.filePath("loop.bmp"), folder_.filePath("loop.bmp")));
        QTest::newRow("missing file") << folder_.filePath("none.bmp") << int(ErrFileNotFound) << "File not found";
        QTest::newRow("missing folder") << folder_.filePath("none/a.bmp") << int(ErrPathNotFound) << "Path not found";
        QTest::newRow("a link to itself") << folder_.filePath("loop.bmp") << int(ErrPathNotFound) << "Path not found";
        QTest::newRow("folder given as a file") << folder_.path() << int(ErrInvalidPicture) << "this is a folder, not a picture";
        QTest::newRow("empty file") << folder_.filePath("empty.bmp") << int(ErrInvalidPicture) << "the file is empty";
        QTest::newRow("not a picture") << folder_.filePath("notes.bmp") << int(ErrInvalidPicture)
                                       << "the file is not a bitmap, icon, cursor, animated cursor, metafile or enhanced metafile";
        QTest::newRow("named pipe, which must not block") << folder_.filePath("pipe.bmp") << int(ErrInvalidPicture)
                                                          << "this is not a regular file";
    }

    void fileErrorsHaveTheirNumbers()
    {
        QFETCH(QString, path);
        QFETCH(int, number);
        QFETCH(QString, text);
        const Result<Picture> picture = loadPicture(path, DecodeLimits{}, 96);
        // The error may only be read once it is known that there is no picture, so this check
        // comes before the comparisons.
        QVERIFY(!picture);
        QCOMPARE(picture.error().number, number);
        QCOMPARE(picture.error().text, text);
    }

    // A socket cannot be opened as a file: the system answers as for a device that is gone.
    void unreachableDeviceIsError68()
    {
        const int socket = bindSocket(folder_.filePath("socket.bmp"));
        QVERIFY(socket >= 0);
        // The descriptor stays open during the load, and is closed before the checks because a
        // failing one returns at once.
        const Result<Picture> picture = loadPicture(folder_.filePath("socket.bmp"), DecodeLimits{}, 96);
        ::close(socket);
        QVERIFY(!picture);
        QCOMPARE(picture.error().number, int(ErrDeviceUnavailable));
    }

    // The system cannot make an I/O error on demand; the mapping is given the path that failed.
    void ioErrorIs68OnlyWhenTheVolumeHasGone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("number");
        writeFile(folder_.filePath("there.bmp"), redBlueBitmap());
        // Both rows use the same errno, EIO; only the path differs. A path that still exists keeps
        // the plain I/O number, one that does not gives the device number.
        QTest::newRow("volume there") << folder_.filePath("there.bmp") << int(ErrIo);
        QTest::newRow("volume gone") << QStringLiteral("/kestrel-pulled-stick/photo.bmp") << int(ErrDeviceUnavailable);
    }

    void ioErrorIs68OnlyWhenTheVolumeHasGone()
    {
        QFETCH(QString, path);
        // QTEST compares with the row's "number" column itself, so that column needs no QFETCH.
        QTEST(Error::fromErrno(EIO, path).number, "number");
    }

    // Each picture takes 1 MiB decoded (512 x 512 pixels, from a file of a few bytes or
    // kilobytes, a metafile's through the bitmap its record carries); the budget has room for two
    // and a half, and what is held counts against every other kind of picture.
    void picturesTogetherStayWithinTheMemoryBudget_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("beside");
        QTest::addColumn<QString>("besideName");
        const QByteArray bitmap = bmpFile({512, 512, 8, 1, {qRgb(255, 0, 0), qRgb(0, 0, 255)}, {}, 0, QByteArray("\x00\x01", 2)});
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && QImage(512, 512, QImage::Format_RGB32).save(&buffer, "PNG"));
        QTest::newRow("bitmaps, an icon's PNG beside")
            << bitmap << "mebibyte.bmp" << iconFile({IconImage{0, 0, 0, 32, png}}) << "mebibyte.ico";
        QByteArray rows;
        for (int row = 0; row < 512; ++row)
            rows += bytesOf({255, 1, 255, 1, 2, 1, 0, 0});
        const QByteArray dib = packedDib({512, 512, 8, 1, {qRgb(255, 0, 0), qRgb(0, 0, 255)}, {}, 0, rows + bytesOf({0, 1})});
        QTest::newRow("metafiles of an RLE bitmap, a bitmap beside")
            << MetafileWriter().stretchPackedDib(QRect(0, 0, 1200, 900), QSize(512, 512), dib).bytes() << "mebibyte.wmf"
            << bitmap << "mebibyte.bmp";
        QImage grey(512, 512, QImage::Format_RGB32);
        grey.fill(qRgb(128, 128, 128));
        QTest::newRow("enhanced metafiles of a bitmap, a bitmap beside")
            << EmfWriter().stretchDib(QRect(0, 0, 100, 100), grey).bytes() << "mebibyte.emf" << bitmap << "mebibyte.bmp";
    }

    void picturesTogetherStayWithinTheMemoryBudget()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QString, name);
        QFETCH(QByteArray, beside);
        QFETCH(QString, besideName);
        const QString path = folder_.filePath(name);
        writeFile(path, picture);
        writeFile(folder_.filePath(besideName), beside);
        setPictureMemoryBudget(qint64(5) << 19);
        {
            const Result<Picture> first = loadPicture(path, DecodeLimits{}, 96);
            QVERIFY2(first, qPrintable(first ? QString() : first.error().text));
            QCOMPARE(pictureMemoryHeld(), qint64(1) << 20);
            {
                const Result<Picture> second = loadPicture(path, DecodeLimits{}, 96);
                QVERIFY(second);
                const Result<Picture> third = loadPicture(path, DecodeLimits{}, 96);
                QVERIFY(!third);
                QCOMPARE(third.error(), (Error{ErrOutOfMemory, "not enough memory for 512 x 512 pixels (2 MiB open)"}));
                const Result<Picture> other = loadPicture(folder_.filePath(besideName), DecodeLimits{}, 96);
                QVERIFY(!other);
                QCOMPARE(other.error(), (Error{ErrOutOfMemory, "not enough memory for 512 x 512 pixels (2 MiB open)"}));
            }
            QVERIFY(loadPicture(path, DecodeLimits{}, 96)); // the second gave its memory back
        }
        QCOMPARE(pictureMemoryHeld(), 0);
    }

    // A decoder is bounded by the memory its limits give it, not by what the open pictures hold;
    // the loader gives it what is left of the budget.
    void aDecoderTakesItsMemoryFromItsLimits()
    {
        const QByteArray bitmap = bmpFile({100, 100, 24, 0, {}, {}, 0, QByteArray(100 * 300, '\x40')});
        const Result<QImage> refused = decodeBmp(bitmap, DecodeLimits{.memoryBytes = 100 * 100 * 4 - 1});
        QVERIFY(!refused);
        QCOMPARE(refused.error().number, int(ErrOutOfMemory));
        setPictureMemoryBudget(1);
        QVERIFY(decodeBmp(bitmap, DecodeLimits{}));
        const Result<Picture> loaded = decodePicture(bitmap, QStringLiteral("a.bmp"), DecodeLimits{}, 96);
        QVERIFY(!loaded);
        QCOMPARE(loaded.error().number, int(ErrOutOfMemory));
    }

    void unreadableFileIsError70()
    {
        // File permissions do not stop the superuser, so the load would succeed and the test would
        // fail for no fault of the loader.
        if (::geteuid() == 0)
            QSKIP("the superuser reads every file");
        const QString path = folder_.filePath("locked.bmp");
        writeFile(path, redBlueBitmap());
        // Without any permission the file can still be deleted with the folder, since deleting
        // depends on the folder's permissions and not the file's.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        const Result<Picture> picture = loadPicture(path, DecodeLimits{}, 96);
        QVERIFY(!picture);
        QCOMPARE(picture.error().number, int(ErrPermissionDenied));
    }

    // The bytes decide; a misleading extension changes nothing.
    void kindComesFromTheBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<std::optional<QPoint>>("hotspot");
        QTest::addColumn<int>("bitsPerPixel");
        QTest::newRow("bitmap named .ico") << "bitmap.ico" << redBlueBitmap() << QSize(2, 1) << std::optional<QPoint>() << 24;
        // The bytes start directly with the information header. Two palette indexes and two bytes
        // of padding make up the single row.
        QTest::newRow("headerless DIB") << "picture.dib" << packedDib({2, 1, 8, 0, {qRgb(1, 2, 3)}, {}, 0, QByteArray(4, 0)})
                                        << QSize(2, 1) << std::optional<QPoint>() << 8;
        // The expected depth of 32 must come from the DIB header: the directory field that would
        // hold it in an icon is the hotspot's y here, 1.
        QTest::newRow("cursor named .bmp") << "cursor.bmp" << cursorWithHotspot() << QSize(4, 4) << std::optional(QPoint(3, 1))
                                           << 32;
    }

    void kindComesFromTheBytes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(std::optional<QPoint>, hotspot);
        QFETCH(int, bitsPerPixel);
        writeFile(folder_.filePath(name), bytes);
        const Result<Picture> picture = loadPicture(folder_.filePath(name), DecodeLimits{}, 96);
        // The message is built even when the check passes, so error() is only asked for when there
        // is no picture.
        QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().text));
        QCOMPARE(picture->naturalSize(), size);
        QCOMPARE(picture->hotspot(), hotspot);
        QCOMPARE(picture->storedFormat().bitsPerPixel, bitsPerPixel);
    }

    // A large file is read into memory of its own, never mapped: the viewer reloads files that
    // other programs are rewriting, and a mapped file truncated under the reader would kill it.
    // Every load while another thread cuts and rewrites the file gives a picture or an error,
    // and the process lives on to read the file whole once it is whole again.
    void aLargeFileRewrittenWhileItLoadsGivesAPictureOrAnError()
    {
        const QString path = folder_.filePath("rewritten.bmp");
        const int side = 1800; // 9.7 MB, read into huge pages
        QByteArray rows(qsizetype(side) * side * 3, Qt::Uninitialized);
        for (qsizetype i = 0; i < rows.size(); ++i)
            rows[i] = char(i * 13 / 7);
        const QByteArray bytes = bmpFile({side, side, 24, 0, {}, {}, 0, rows});
        writeFile(path, bytes);
        const Result<Picture> whole = loadPicture(path, DecodeLimits{}, 96);
        const Result<Picture> fromMemory = decodePicture(bytes, path, DecodeLimits{}, 96);
        QVERIFY(whole && fromMemory);
        QCOMPARE(whole->image(), fromMemory->image());

        std::atomic<bool> done = false;
        std::thread rewriter([&] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            for (qsizetype cut = 0; !done; cut = (cut + 1234567) % bytes.size()) {
                if (::ftruncate(fd, off_t(cut)) != 0 || ::pwrite(fd, bytes.constData(), std::size_t(cut), 0) < 0)
                    break;
                ::ftruncate(fd, off_t(bytes.size()));
            }
            ::close(fd);
        });
        for (int load = 0; load < 40; ++load)
            (void)loadPicture(path, DecodeLimits{}, 96); // a picture, maybe cut short, or an error
        done = true;
        rewriter.join();
        writeFile(path, bytes);
        const Result<Picture> again = loadPicture(path, DecodeLimits{}, 96);
        QVERIFY(again);
        QCOMPARE(again->image(), fromMemory->image());
    }

    // A viewer reloading a file that is still being written waits for a picture that is whole.
    void aFileCutShortIsMarked_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cutShort");
        // Two 24-bit pixels take 6 bytes, padded to 8, so two rows are 16 bytes and the first 8
        // are exactly one whole row.
        const QByteArray twoRows(2 * 8, '\x7f');
        QTest::newRow("whole bitmap") << bmpFile({2, 2, 24, 0, {}, {}, 0, twoRows}) << false;
        QTest::newRow("bitmap cut short") << bmpFile({2, 2, 24, 0, {}, {}, 0, twoRows.first(8)}) << true;
        // 16 bytes of colour rows and then two mask rows of 4 bytes. Keeping only the first 8
        // leaves one colour row and no mask, which must still decode but be marked.
        const QByteArray iconRows(2 * 8 + 2 * 4, 0);
        QTest::newRow("whole icon") << iconFile({IconImage{2, 2, 1, 24, packedDib({2, 4, 24, 0, {}, {}, 0, iconRows}), -1}})
                                    << false;
        QTest::newRow("icon cut short")
            << iconFile({IconImage{2, 2, 1, 24, packedDib({2, 4, 24, 0, {}, {}, 0, iconRows.first(8)}), -1}}) << true;
    }

    void aFileCutShortIsMarked()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cutShort);
        // Decodes from memory, so the shortened data needs no file; the second argument stands in
        // for a path.
        const Result<Picture> picture = decodePicture(bytes, QStringLiteral("picture"), DecodeLimits{}, 96);
        QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().text));
        QCOMPARE(picture->isCutShort(), cutShort);
    }

    // Every corpus file that decodes, damaged ones too, is named by its kind and a depth its
    // headers state: a depth a format has, never a stray number read past a header (0 where
    // the header leaves it to an embedded JPEG or PNG).
    void storedFormatOfEveryDecodedFile()
    {
        if (!QDir(QStringLiteral(KESTREL_CORPUS_DIR)).exists())
            QSKIP("the shared corpus is not beside the checkout");
        const QSet<int> rasterDepths{0, 1, 2, 4, 8, 16, 24, 32, 48, 64};
        int named = 0;
        QDirIterator files(QStringLiteral(KESTREL_CORPUS_DIR), {"*.bmp", "*.ico", "*.cur", "*.wmf", "*.emf"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const Result<Picture> picture = loadPicture(path, DecodeLimits{}, 96);
            if (!picture)
                continue;
            const StoredFormat format = picture->storedFormat();
            const QString suffix = QFileInfo(path).suffix().toLower();
            if (suffix == u"wmf" || suffix == u"emf") {
                // The bytes tell the kind: an enhanced metafile under a .wmf name is one.
                QFile file(path);
                const bool enhanced = file.open(QIODevice::ReadOnly) && file.read(44).mid(40) == " EMF";
                QCOMPARE(format.kind, enhanced ? QStringLiteral("enhanced metafile") : QStringLiteral("metafile"));
                QVERIFY(enhanced || suffix == u"wmf");
                QCOMPARE(format.bitsPerPixel, 0);
            } else {
                const QString kind = suffix == u"bmp" ? QStringLiteral("bitmap")
                                   : picture->hotspot() ? QStringLiteral("cursor") : QStringLiteral("icon");
                QVERIFY2(format.kind == kind, qPrintable(path));
                QVERIFY2(rasterDepths.contains(format.bitsPerPixel), qPrintable(path));
            }
            ++named;
        }
        QVERIFY(named > 100);
    }

    void renderToolDrawsAsTheViewerWould()
    {
        writeFile(folder_.filePath("rb.bmp"), redBlueBitmap());
        QCOMPARE(render({folder_.filePath("rb.bmp"), folder_.filePath("natural.png")}), 0);
        QCOMPARE(QImage(folder_.filePath("natural.png")).pixel(1, 0), qRgb(0, 0, 255));
        // Enlarged: each source pixel becomes a sharp 2 x 2 block.
        QCOMPARE(render({folder_.filePath("rb.bmp"), folder_.filePath("big.png"), "4x2"}), 0);
        const QImage big(folder_.filePath("big.png"));
        QCOMPARE(big.size(), QSize(4, 2));
        // At double size, source pixel 0 covers columns 0 and 1, and pixel 1 covers columns 2 and
        // 3. The two pixels checked lie on either side of that border, where smoothing would have
        // mixed red with blue.
        QCOMPARE(big.pixel(1, 1), qRgb(255, 0, 0));
        QCOMPARE(big.pixel(2, 0), qRgb(0, 0, 255));
    }

    void renderToolReportsErrors()
    {
        QProcess tool;
        tool.start(QStringLiteral(KESTREL_RENDER_PATH), {folder_.filePath("none.bmp"), folder_.filePath("x.png")});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 1);
        // Only the last line is compared, so other output may come before it. Trimming first
        // matters: a final newline would otherwise leave an empty last part.
        QCOMPARE(tool.readAllStandardError().trimmed().split('\n').last(), QByteArray("Error 53: File not found"));
    }

    // Memory running out anywhere on the load path is an error like any other, never an
    // exception out of the loader: the tool runs with too little address space for the file.
    void exhaustedMemoryIsError7()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves far more address space than the limit allows");
#endif
        const QString path = folder_.filePath("huge.bmp");
        writeFile(path, "BM");
        // The file grows to 800 MiB with the signature still at its start.
        QVERIFY(QFile::resize(path, qint64(800) << 20)); // sparse: takes no disk space
        QProcess tool;
        // The limit is in KiB, so 700000 is about 684 MiB, less than the file's 800. exec replaces
        // the shell with the tool, which keeps the limit and gives its own exit status. The paths
        // are passed as quoted arguments, so spaces in them do no harm.
        tool.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("ulimit -v 700000 && exec \"$0\" \"$1\" \"$2\""),
                                            QStringLiteral(KESTREL_RENDER_PATH), path, folder_.filePath("huge.png")});
        QVERIFY(tool.waitForFinished());
        // An exception that escaped would abort the process, and that would count as a crash exit
        // here.
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.readAllStandardError().trimmed().split('\n').last(), QByteArray("Error 7: Out of memory"));
        QCOMPARE(tool.exitCode(), 1);
    }

private:
    // Gives the tool's exit code, or -1 when it could not be started or did not finish within
    // QProcess's default wait, so a comparison with 0 fails in those cases too.
    int render(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral(KESTREL_RENDER_PATH), arguments);
        if (!tool.waitForFinished())
            return -1;
        return tool.exitCode();
    }

    // Shared by all the tests and deleted with its contents at the end. File names must therefore
    // not clash between tests, and nothing may create "none.bmp" or "none", which tests rely on
    // being absent.
    QTemporaryDir folder_;
};

QTEST_GUILESS_MAIN(LoaderTest)
#include "LoaderTest.moc"
