/*
 * Turns a RIFF animated cursor into a Picture in two stages. readAni walks the chunks into an
 * AniFile whose frames are views into the caller's bytes, so those bytes must outlive it, and then
 * checks the counts. decodeAni hands each stored frame to the icon decoder, maps file frames to
 * decoded ones, and builds the steps from that map. A frame that fails to decode is skipped, and
 * its error matters only when no frame decodes.
 */
#include "picture/ani/AniDecoder.h"

#include "picture/ByteReader.h"
#include "picture/ico/IcoDecoder.h"

#include <algorithm>
#include <limits>

namespace kestrel::picture {

namespace {

constexpr qint64 kRiffHeaderSize = 12;  // "RIFF", size, form type
constexpr qint64 kChunkHeaderSize = 8;  // id, size
constexpr qint64 kAniHeaderSize = 36;   // ANIHEADER

struct Chunk {
    QByteArrayView id;
    QByteArrayView data;
};

Error corrupt(const QString& text)
{
    return Error::withText(ErrCorruptPicture, text);
}

// The next chunk and its pad byte, or nothing at the end. A chunk that passes the end of its
// parent is named in `damage` and keeps what there is of it, which ends the walk: a list cut
// short keeps its whole chunks.
std::optional<Chunk> nextChunk(ByteReader& reader, QString& damage)
{
    // Leaves at least 8 bytes for the id and size, so the two dereferences below hold a value. A
    // shorter tail ends the walk without being reported as damage.
    if (reader.remaining() < kChunkHeaderSize)
        return std::nullopt;
    const qsizetype offset = reader.position();
    const QByteArrayView id = *reader.bytes(4);
    const std::uint32_t size = *reader.u32();
    if (size > reader.remaining()) {
        damage = QStringLiteral("chunk \"%1\" at byte %2 of %3 bytes passes the end of the file")
                     .arg(QString::fromLatin1(id.toByteArray())).arg(offset).arg(size);
        // Taking all that remains leaves the reader empty, so the next call returns nothing and
        // the caller's loop ends.
        return Chunk{id, *reader.bytes(reader.remaining())};
    }
    const QByteArrayView data = *reader.bytes(size);
    // Chunks start at even offsets: one of 5 bytes takes 6, and the pad byte stays out of its
    // data.
    if (size % 2 != 0)
        reader.skip(1);
    return Chunk{id, data};
}

AniHeader readHeader(QByteArrayView data)
{
    FieldReader fields(data);
    AniHeader header;
    // The order of this list is the order of the fields in the file; moving an entry would read
    // other fields wrongly.
    for (std::uint32_t* field : {&header.headerSize, &header.frames, &header.steps, &header.width, &header.height,
                                 &header.bitCount, &header.planes, &header.displayRate, &header.flags})
        *field = fields.u32();
    return header;
}

std::vector<std::uint32_t> readWords(QByteArrayView data, std::size_t most)
{
    FieldReader fields(data);
    std::vector<std::uint32_t> words;
    // The cap bounds the memory a huge chunk can claim; one to three bytes left at the end are
    // ignored.
    while (fields.remaining() >= 4 && words.size() < most)
        words.push_back(fields.u32());
    return words;
}

// A zero-terminated text; old writers used the ANSI code page, read here as Latin-1.
QString readText(QByteArrayView data)
{
    const qsizetype end = data.indexOf('\0');
    return QString::fromLatin1(end < 0 ? data : data.first(end)).trimmed();
}

void readList(QByteArrayView data, AniFile& file, const DecodeLimits& limits)
{
    ByteReader reader(data);
    const std::optional<QByteArrayView> type = reader.bytes(4);
    // The type does not change inside the loop: the test skips a list too short to hold one, and
    // the way out is the return when the chunks end. Damage found here ends this list alone, while
    // the outer walk goes on with the chunk after it.
    while (type) {
        const std::optional<Chunk> chunk = nextChunk(reader, file.damage);
        if (!chunk)
            return;
        // Frames past the limit are dropped without an error, since the header may state fewer
        // than the file stores.
        if (*type == "fram" && chunk->id == "icon" && file.frames.size() < limits.animationFrames)
            file.frames.push_back(chunk->data);
        else if (*type == "INFO" && chunk->id == "INAM")
            file.title = readText(chunk->data);
        else if (*type == "INFO" && chunk->id == "IART")
            file.author = readText(chunk->data);
    }
}

// Chunks may come in any order and unknown ids are passed over. A repeated anih, rate or seq chunk
// replaces the earlier one, while a further frame list adds to the frames. Only a short anih
// header stops the reading.
Status readChunk(const Chunk& chunk, AniFile& file, const DecodeLimits& limits)
{
    if (chunk.id == "anih") {
        if (chunk.data.size() < kAniHeaderSize)
            return corrupt(QStringLiteral("the anih header holds %1 bytes, fewer than 36").arg(chunk.data.size()));
        file.header = readHeader(chunk.data);
    } else if (chunk.id == "rate") {
        file.rates = readWords(chunk.data, limits.animationSteps);
    } else if (chunk.id == "seq ") {
        file.sequence = readWords(chunk.data, limits.animationSteps);
    } else if (chunk.id == "LIST") {
        readList(chunk.data, file, limits);
    }
    return {};
}

Status checkCounts(const AniFile& file, const DecodeLimits& limits)
{
    // The size field starts at 0 and so doubles as the sign that no anih chunk was read; the walk
    // must be finished before this check.
    if (file.header.headerSize == 0)
        return corrupt(QStringLiteral("the animated cursor has no anih header"));
    if (file.header.frames > limits.animationFrames)
        return Error::withText(ErrPictureTooLarge, QStringLiteral("the animated cursor has %1 frames, more than the %2 allowed")
                                                       .arg(file.header.frames).arg(limits.animationFrames));
    if (file.header.steps > limits.animationSteps)
        return Error::withText(ErrPictureTooLarge, QStringLiteral("the animated cursor has %1 steps, more than the %2 allowed")
                                                       .arg(file.header.steps).arg(limits.animationSteps));
    if (file.frames.empty())
        return corrupt(QStringLiteral("the animated cursor holds no frames"));
    return {};
}

// The frames that decode, each within what the frames before it left of the pixel limit;
// `shownAs` maps a frame of the file to its place among them.
struct DecodedFrames {
    std::vector<Animation::Frame> frames;
    std::vector<std::optional<std::size_t>> shownAs;
    std::optional<Error> firstError;
    int depth = 0; // of the first frame's chosen entry
};

int chosenEntryDepth(QByteArrayView frame, const Picture& decoded)
{
    const Result<IconDirectory> directory = readIconDirectory(frame);
    const int entry = decoded.storedFormat().entry;
    // A negative entry becomes a huge index in the cast and gives 0 as well.
    if (!directory || std::size_t(entry) >= directory->entries.size())
        return 0;
    return entryShape(frame, directory.value(), directory->entries[std::size_t(entry)]).depth;
}

DecodedFrames decodeFrames(const AniFile& file, const DecodeLimits& limits)
{
    DecodedFrames decoded;
    DecodeLimits frameLimits = limits;
    for (std::size_t index = 0; index < file.frames.size(); ++index) {
        Result<Picture> frame = decodeIcon(file.frames[index], frameLimits);
        if (!frame) {
            // Each frame of the file gets a place, even a failed one, so the sequence's numbers
            // still index this list. With the second of three frames failing it reads 0, nothing,
            // 1.
            decoded.shownAs.push_back(std::nullopt);
            if (!decoded.firstError)
                decoded.firstError = Error::withText(frame.error().number, QStringLiteral("frame %1: %2").arg(index + 1).arg(frame.error().text));
            continue;
        }
        if (decoded.frames.empty())
            decoded.depth = chosenEntryDepth(file.frames[index], frame.value());
        decoded.shownAs.push_back(decoded.frames.size());
        decoded.frames.push_back({frame->image(), frame->hotspot()});
        // Only decoded frames use up the shared pixel limit: of 10000 pixels, a 48 x 48 frame
        // takes 2304 and leaves 7696 for those after it.
        frameLimits.pixels -= qint64(frame->image().width()) * frame->image().height();
    }
    return decoded;
}

// A rate of 0 would stop the animation for good; it counts as one jiffy.
int stepJiffies(const AniFile& file, std::size_t step)
{
    // Steps past the end of the rate list fall back to the header's rate. The upper bound keeps a
    // large stored value from turning negative in the cast to int.
    const std::uint32_t rate = step < file.rates.size() ? file.rates[step] : file.header.displayRate;
    return int(std::clamp<std::uint32_t>(rate, 1, std::numeric_limits<int>::max()));
}

// The steps in the sequence (the frames in order without one) whose frames decoded; every
// decoded frame once when none is left.
std::vector<Animation::Step> soundSteps(const AniFile& file, const DecodedFrames& decoded)
{
    const std::size_t count = file.sequence.empty() ? file.frames.size() : file.sequence.size();
    std::vector<Animation::Step> steps;
    for (std::size_t step = 0; step < count; ++step) {
        // The sequence {0, 1, 0, 2} over a file whose frame 1 failed gives the decoded frames 0,
        // 0, 1. Rates are looked up by the step's place in the file, so a dropped step does not
        // shift the timing of those after it.
        const std::size_t frame = file.sequence.empty() ? step : file.sequence[step];
        if (frame < decoded.shownAs.size() && decoded.shownAs[frame])
            steps.push_back({*decoded.shownAs[frame], stepJiffies(file, step)});
    }
    if (!steps.empty())
        return steps;
    for (std::size_t frame = 0; frame < decoded.frames.size(); ++frame)
        steps.push_back({frame, stepJiffies(file, frame)});
    return steps;
}

} // namespace

bool hasAniSignature(QByteArrayView bytes)
{
    // The size test comes first because slicing out the form type at byte 8 needs 12 bytes. The
    // RIFF size in between is not looked at.
    return bytes.size() >= kRiffHeaderSize && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == "ACON";
}

Result<AniFile> readAni(QByteArrayView fileBytes, const DecodeLimits& limits)
{
    if (!hasAniSignature(fileBytes))
        return Error::withText(ErrInvalidPicture, QStringLiteral("the file does not start as an animated cursor"));
    ByteReader reader(fileBytes.sliced(kRiffHeaderSize));
    AniFile file;
    while (const std::optional<Chunk> chunk = nextChunk(reader, file.damage)) {
        if (Status read = readChunk(*chunk, file, limits); !read)
            return read.error();
    }
    if (Status counts = checkCounts(file, limits); !counts)
        return counts.error();
    return file;
}

Result<Picture> decodeAni(QByteArrayView fileBytes, const DecodeLimits& limits)
{
    const Result<AniFile> file = readAni(fileBytes, limits);
    if (!file)
        return file.error();
    DecodedFrames decoded = decodeFrames(file.value(), limits);
    // readAni refuses a file without frames, so when none decoded at least one failed and
    // firstError is set.
    if (decoded.frames.empty())
        return *decoded.firstError;
    auto animation = std::make_shared<Animation>();
    // The steps must be built before the frames are moved out, as soundSteps falls back to
    // counting them.
    animation->steps = soundSteps(file.value(), decoded);
    animation->frames = std::move(decoded.frames);
    Picture picture = Picture::fromAnimation(std::move(animation));
    StoredFormat format = picture.storedFormat();
    format.bitsPerPixel = decoded.depth;
    picture.setStoredFormat(format);
    return picture;
}

} // namespace kestrel::picture
