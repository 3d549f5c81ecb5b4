// Reading a 36 MB picture file (a 4000 x 3000 24-bit bitmap, in the page cache) into memory,
// as the loader does, beside a read into a fresh buffer of ordinary pages (what a QByteArray
// or QFile::readAll gives) and beside mapping the file and touching each of its pages, the
// fastest way there is to reach the bytes, but one that a truncation by another program turns
// into SIGBUS. The mapping is a reference figure, without a goal: its bytes are still to be read
// from the page cache, where ours already are.
#include "picture/PictureFile.h"
#include "support/RatioReport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr qsizetype kFileBytes = qsizetype(4000) * 3000 * 3 + 54;

const QString& pictureFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString made = dir.filePath(QStringLiteral("large.bmp"));
        QByteArray bytes(kFileBytes, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 + (i >> 12));
        QFile file(made);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return made;
    }();
    return path;
}

void readOurs(benchmark::State& state)
{
    for (auto _ : state) {
        const kestrel::Result<kestrel::picture::FileBytes> bytes =
            kestrel::picture::readPictureFile(pictureFile(), qint64(1) << 30);
        if (!bytes || bytes->view().size() != kFileBytes)
            state.SkipWithError("the file was not read whole");
        benchmark::DoNotOptimize(bytes->view().data());
    }
}

void readIntoFreshBuffer(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(pictureFile());
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("the file did not open");
        const QByteArray bytes = file.readAll();
        if (bytes.size() != kFileBytes)
            state.SkipWithError("the file was not read whole");
        benchmark::DoNotOptimize(bytes.constData());
    }
}

void mapAndTouch(benchmark::State& state)
{
    for (auto _ : state) {
        const int fd = ::open(QFile::encodeName(pictureFile()).constData(), O_RDONLY);
        void* mapped = ::mmap(nullptr, std::size_t(kFileBytes), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        ::close(fd);
        if (mapped == MAP_FAILED) {
            state.SkipWithError("the file could not be mapped");
            break;
        }
        const auto* bytes = static_cast<const volatile char*>(mapped);
        char sum = 0;
        for (qsizetype page = 0; page < kFileBytes; page += 4096)
            sum = char(sum + bytes[page]);
        benchmark::DoNotOptimize(sum);
        ::munmap(mapped, std::size_t(kFileBytes));
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("read 36 MB/ours", readOurs);
    benchmark::RegisterBenchmark("read 36 MB/fresh buffer", readIntoFreshBuffer);
    benchmark::RegisterBenchmark("read 36 MB/mapped", mapAndTouch);
    return bench::runWithRatios(argc, argv, {
        {"read 36 MB: ours / fresh buffer", "read 36 MB/ours", "read 36 MB/fresh buffer", 0.5},
    });
}
