#include "picture/bmp/RleDecoder.h"

#include <QRgb>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <type_traits>

namespace kestrel::picture {

namespace {

// The escape codes that follow a zero count.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

constexpr std::uint32_t kUndefined = 0; // transparent in premultiplied ARGB32

// Two pixels at a time: RLE4 runs alternate two colours, RLE8 runs are two equal ones. Runs are
// at most 255 pixels and mostly a few, too short for a vector loop's set-up to pay.
void fillAlternating(std::uint32_t* target, int count, std::uint64_t pair)
{
    const auto first = std::uint32_t(pair);
    int i = 0;
    for (; i + 2 <= count; i += 2)
        std::memcpy(target + i, &pair, sizeof pair);
    if (i < count)
        target[i] = first;
}

// The two pixels of every byte of RLE4 data, the high nibble's first: a run or a literal then
// writes two pixels with one load and one store.
class NibblePairs {
public:
    explicit NibblePairs(const QRgb* palette)
    {
        for (std::size_t byte = 0; byte < pairs_.size(); ++byte)
            pairs_[byte] = std::uint64_t(palette[byte & 0x0F]) << 32 | palette[byte >> 4];
    }

    std::uint64_t pair(uchar byte) const { return pairs_[byte]; }
    void store(std::uint32_t* target, uchar byte) const { std::memcpy(target, &pairs_[byte], sizeof(std::uint64_t)); }

private:
    std::array<std::uint64_t, 256> pairs_{};
};

struct NoPairs {
    explicit NoPairs(const QRgb*) {}
};

// Where a band's rows start in the data: the next code to read, and the place that the end of
// line or delta being played when the band's first row was reached moves to.
struct RleResume {
    const uchar* next = nullptr;
    qint64 toRow = 0;
    qint64 toX = 0;
};

// Hands a band, with where it starts, to the cores that play the bands.
using BandRelease = std::function<void(int band, const RleResume& start)>;

// Plays the data through a raw cursor: every code costs one bounds check on the input and one
// on the row, however many pixels it writes; the kind of compression is fixed at compile time,
// the current row's pixels are found once per row, and damage leaves the loop by a flag.
template <DibCompression Kind>
class RlePlayer {
public:
    RlePlayer(const DibHeader& header, PixelCanvas& canvas)
        : canvas_(canvas), next_(reinterpret_cast<const uchar*>(header.bits.data())), end_(next_ + header.bits.size()),
          palette_(header.palette.data()), pairs_(palette_), rowPixels_(canvas.height() > 0 ? canvas.storedRow(0) : nullptr),
          stopRow_(canvas.height())
    {
    }

    Result<RleOutcome> play();
    Result<RleOutcome> playReleasingBands(const RowBands& bands, const BandRelease& release);
    void playBand(const RowBands& bands, int band, const RleResume& start);

private:
    bool bandFinished() const { return row_ >= stopRow_ && stopRow_ < canvas_.height(); }
    bool step();
    bool run(int count, std::uint8_t value);
    template <bool Draw>
    void passRunsAndLiterals();
    void paintRun(std::uint32_t* target, int count, std::uint8_t value, const uchar* colour) const;
    void paintLiteral(std::uint32_t* target, const uchar* stored, int count) const;
    bool literal(int stated);
    static qint64 literalBytes(int stated);
    void drawLiteral(int count);
    qint64 pixelsIn(qint64 bytes) const;
    bool delta();
    void endOfLine();
    bool clipToRow(int& count);
    bool failPastLastRow();
    bool fail(Error error);
    bool failAt(const char* what);
    void fillUndefinedUntil(qint64 row, qint64 x);
    void moveToRow(qint64 row);
    void reachBand();
    qint64 remaining() const { return end_ - next_; }

    PixelCanvas& canvas_;
    const uchar* next_;
    const uchar* const end_;
    const QRgb* const palette_;
    [[no_unique_address]] const std::conditional_t<Kind == DibCompression::Rle4, NibblePairs, NoPairs> pairs_;
    qint64 row_ = 0;
    qint64 x_ = 0;
    std::uint32_t* rowPixels_; // of row_, while it is a row of the picture
    std::optional<Error> damage_;
    bool endOfBitmap_ = false;
    bool drewAny_ = false;
    RleOutcome outcome_;
    // A band's player draws the rows before stopRow_ alone. The player that releases the bands
    // draws nothing until it reaches the last band, whose rows it draws itself; bands_ is the
    // bands it still watches for, the next being nextBand_.
    qint64 stopRow_;
    bool drawing_ = true;
    const RowBands* bands_ = nullptr;
    int nextBand_ = 0;
    const BandRelease* release_ = nullptr;
    qint64 fillToRow_ = 0;
    qint64 fillToX_ = 0;
};

template <DibCompression Kind>
Result<RleOutcome> RlePlayer<Kind>::play()
{
    // The last band reads on to the end of the data, so that codes past the last row are seen.
    while (!bandFinished()) {
        if (!drawing_)
            passRunsAndLiterals<false>();
        else if (row_ < canvas_.height())
            passRunsAndLiterals<true>();
        if (!step())
            break;
    }
    if (!endOfBitmap_ && !damage_ && !bandFinished())
        failAt("data ends without its end-of-bitmap code in");
    // What the data did not reach is left undefined, as an end-of-bitmap code leaves it. That
    // fill carries over into every later band, so none of them draws what follows the end.
    fillUndefinedUntil(stopRow_, 0);
    if (damage_ && !drewAny_)
        return *damage_;
    outcome_.cutShort = damage_.has_value();
    return outcome_;
}

// Walks the codes from the start, handing each band but the last to the other cores as soon as
// the walk reaches its first row, and plays the last band itself: the walk checks every code,
// so its outcome is the whole picture's.
template <DibCompression Kind>
Result<RleOutcome> RlePlayer<Kind>::playReleasingBands(const RowBands& bands, const BandRelease& release)
{
    drawing_ = false;
    bands_ = &bands;
    release_ = &release;
    reachBand();
    return play();
}

template <DibCompression Kind>
void RlePlayer<Kind>::playBand(const RowBands& bands, int band, const RleResume& start)
{
    stopRow_ = bands.start(band + 1);
    next_ = start.next;
    moveToRow(bands.start(band));
    fillUndefinedUntil(start.toRow, start.toX);
    // The releasing player walks the same codes from the same place: any damage it meets ends
    // this band where it ends that walk, and the fill after it reaches every later band.
    [[maybe_unused]] const Result<RleOutcome> replayed = play();
}

// Runs and literals whose data is all there, and that fit in the row where they are drawn,
// are played here with the cursor in registers; what does more (an escape, a cut at the row's
// end, damage) is left to step(). A run's length is not needed to find the next code, so runs
// after one another cost no wait for what they hold. Where nothing is drawn, the cut at the
// row's end is the same made after each code or after them all (the walk is always above the
// last row); a player draws here only on the picture's rows.
template <DibCompression Kind>
template <bool Draw>
void RlePlayer<Kind>::passRunsAndLiterals()
{
    constexpr qint64 kRunBytes = Kind == DibCompression::Rle24 ? 4 : 2; // RLE24 runs hold their colour
    const uchar* next = next_;
    const qint64 width = canvas_.width();
    qint64 x = x_;
    while (end_ - next >= 2) {
        if (const int count = next[0]; count != 0) {
            if (end_ - next < kRunBytes || (Draw && x + count > width))
                break;
            if constexpr (Draw)
                paintRun(rowPixels_ + x, count, next[1], next + 2);
            x += count;
            next += kRunBytes;
            continue;
        }
        const int stated = next[1];
        const qint64 bytes = literalBytes(stated) + literalBytes(stated) % 2;
        if (stated <= kDelta || end_ - next - 2 < bytes || (Draw && x + stated > width))
            break;
        if constexpr (Draw)
            paintLiteral(rowPixels_ + x, next + 2, stated);
        x += stated;
        next += 2 + bytes;
    }
    x = std::min(x, width);
    drewAny_ = drewAny_ || x > x_;
    x_ = x;
    next_ = next;
}

// One code; false once the data has ended or failed.
template <DibCompression Kind>
bool RlePlayer<Kind>::step()
{
    if (remaining() < 2)
        return false;
    const std::uint8_t count = next_[0];
    const std::uint8_t code = next_[1];
    next_ += 2;
    if (count != 0)
        return run(count, code);
    switch (code) {
    case kEndOfLine: endOfLine(); return true;
    case kEndOfBitmap: endOfBitmap_ = true; return false;
    case kDelta: return delta();
    default: return literal(code);
    }
}

template <DibCompression Kind>
bool RlePlayer<Kind>::fail(Error error)
{
    damage_ = std::move(error);
    return false;
}

template <DibCompression Kind>
Q_DECL_COLD_FUNCTION Q_NEVER_INLINE bool RlePlayer<Kind>::failAt(const char* what)
{
    return fail(Error::withText(ErrCorruptPicture, QStringLiteral("%1 %2 row %3")
                                                        .arg(compressionName(Kind), QLatin1String(what))
                                                        .arg(row_)));
}

// Cuts `count` to the pixels that fit in the room left in the row. Writers overshoot a row's end
// by a few pixels, and the excess is dropped rather than the picture; there is no row after the
// last.
template <DibCompression Kind>
inline bool RlePlayer<Kind>::clipToRow(int& count)
{
    if (row_ >= canvas_.height()) [[unlikely]]
        return failPastLastRow();
    count = int(std::min<qint64>(count, canvas_.width() - x_));
    return true;
}

// Out of line, so that the check on the hot path stays a compare and a branch.
template <DibCompression Kind>
Q_DECL_COLD_FUNCTION Q_NEVER_INLINE bool RlePlayer<Kind>::failPastLastRow()
{
    return fail(Error::withText(ErrCorruptPicture, QStringLiteral("%1 data goes on past the last row")
                                                        .arg(compressionName(Kind))));
}

// A run repeats one value: a palette index (RLE8), two alternating indexes (RLE4) or a
// colour (RLE24, whose colour is the byte already read and the two after it).
template <DibCompression Kind>
bool RlePlayer<Kind>::run(int count, std::uint8_t value)
{
    if (!clipToRow(count))
        return false;
    if (Kind == DibCompression::Rle24 && remaining() < 2)
        return failAt("run colour is cut short in");
    if (drawing_)
        paintRun(rowPixels_ + x_, count, value, next_);
    x_ += count;
    drewAny_ = drewAny_ || count > 0;
    if constexpr (Kind == DibCompression::Rle24)
        next_ += 2;
    return true;
}

// `colour` is where an RLE24 run's other two bytes are.
template <DibCompression Kind>
void RlePlayer<Kind>::paintRun(std::uint32_t* target, int count, std::uint8_t value, const uchar* colour) const
{
    if constexpr (Kind == DibCompression::Rle8)
        fillAlternating(target, count, std::uint64_t(palette_[value]) << 32 | palette_[value]);
    else if constexpr (Kind == DibCompression::Rle4)
        fillAlternating(target, count, pairs_.pair(value));
    else
        std::fill_n(target, count, qRgb(colour[1], colour[0], value));
}

// The bytes that hold a literal's stated pixels, before the padding.
template <DibCompression Kind>
qint64 RlePlayer<Kind>::literalBytes(int stated)
{
    if constexpr (Kind == DibCompression::Rle4)
        return (stated + 1) / 2;
    else if constexpr (Kind == DibCompression::Rle24)
        return qint64(stated) * 3;
    return stated;
}

// The whole pixels that many bytes of a literal hold: a byte (RLE8), a nibble (RLE4) or three
// bytes (RLE24) each.
template <DibCompression Kind>
qint64 RlePlayer<Kind>::pixelsIn(qint64 bytes) const
{
    if constexpr (Kind == DibCompression::Rle4)
        return bytes * 2;
    else if constexpr (Kind == DibCompression::Rle24)
        return bytes / 3;
    return bytes;
}

// A literal stores each pixel, padded to a 16-bit boundary. All its stated pixels are read, so
// that the next code lines up, and those that fit in the row are drawn; of one cut short by the
// end of the data, those that are there.
template <DibCompression Kind>
bool RlePlayer<Kind>::literal(int stated)
{
    int count = stated;
    if (!clipToRow(count))
        return false;
    const qint64 bytes = literalBytes(stated);
    if (remaining() < bytes + bytes % 2) {
        drawLiteral(int(std::min<qint64>(count, pixelsIn(remaining()))));
        return failAt("literal is cut short in");
    }
    drawLiteral(count);
    next_ += bytes + bytes % 2;
    return true;
}

// Draws the first `count` pixels stored at the cursor, which stays where it is.
template <DibCompression Kind>
void RlePlayer<Kind>::drawLiteral(int count)
{
    if (drawing_)
        paintLiteral(rowPixels_ + x_, next_, count);
    x_ += count;
    drewAny_ = drewAny_ || count > 0;
}

template <DibCompression Kind>
void RlePlayer<Kind>::paintLiteral(std::uint32_t* target, const uchar* stored, int count) const
{
    if constexpr (Kind == DibCompression::Rle8) {
        for (int i = 0; i < count; ++i)
            target[i] = palette_[stored[i]];
    } else if constexpr (Kind == DibCompression::Rle4) {
        for (int i = 0; i + 1 < count; i += 2)
            pairs_.store(target + i, stored[i / 2]);
        if (count % 2)
            target[count - 1] = std::uint32_t(pairs_.pair(stored[count / 2]));
    } else {
        for (int i = 0; i < count; ++i)
            target[i] = qRgb(stored[3 * i + 2], stored[3 * i + 1], stored[3 * i]);
    }
}

template <DibCompression Kind>
bool RlePlayer<Kind>::delta()
{
    if (remaining() < 2)
        return failAt("delta is cut short in");
    const qint64 row = row_ + next_[1];
    const qint64 x = x_ + next_[0];
    next_ += 2;
    if (x > canvas_.width())
        return failAt("delta moves past the end of");
    if (row >= canvas_.height() && (row > canvas_.height() || x > 0))
        return failAt("delta moves past the last row from");
    fillUndefinedUntil(row, x);
    return true;
}

template <DibCompression Kind>
void RlePlayer<Kind>::endOfLine()
{
    if (row_ < canvas_.height())
        fillUndefinedUntil(row_ + 1, 0);
}

template <DibCompression Kind>
void RlePlayer<Kind>::moveToRow(qint64 row)
{
    row_ = row;
    x_ = 0;
    if (row_ < canvas_.height())
        rowPixels_ = canvas_.storedRow(row_);
    if (bands_ && row_ == bands_->start(nextBand_))
        reachBand();
}

// The walk is at the first row of the band it watches for, with the fill in progress that the
// band continues from here.
template <DibCompression Kind>
void RlePlayer<Kind>::reachBand()
{
    if (nextBand_ + 1 < bands_->count()) {
        (*release_)(nextBand_++, RleResume{next_, fillToRow_, fillToX_});
        return;
    }
    drawing_ = true;
    bands_ = nullptr;
}

// Clears every pixel from the position reached up to (row, x), in storage order, and moves there.
template <DibCompression Kind>
void RlePlayer<Kind>::fillUndefinedUntil(qint64 row, qint64 x)
{
    fillToRow_ = row;
    fillToX_ = x;
    while (row_ < row && row_ < stopRow_) {
        if (x_ < canvas_.width()) {
            if (drawing_)
                std::fill(rowPixels_ + x_, rowPixels_ + canvas_.width(), kUndefined);
            outcome_.leftUndefined = true;
        }
        moveToRow(row_ + 1);
    }
    if (row_ < stopRow_ && x_ < x) {
        if (drawing_)
            std::fill(rowPixels_ + x_, rowPixels_ + x, kUndefined);
        outcome_.leftUndefined = true;
    }
    x_ = std::max(x_, x);
}

// Every band is played from where the walk over the codes reaches it, to the row where the
// next one starts, while the walk goes on: each pixel is written by the band it belongs to,
// exactly as one pass writes it. A picture refused for damage before its first pixel is thrown
// away with whatever the bands drew.
template <DibCompression Kind>
Result<RleOutcome> playInBands(const DibHeader& header, PixelCanvas& canvas, const RowBands& bands)
{
    if (bands.count() == 1)
        return RlePlayer<Kind>(header, canvas).play();
    BandQueue queue(bands.cores() - 1);
    const BandRelease release = [&](int band, const RleResume& start) {
        queue.release([&header, &canvas, &bands, band, start] {
            RlePlayer<Kind>(header, canvas).playBand(bands, band, start);
        });
    };
    Result<RleOutcome> outcome = RlePlayer<Kind>(header, canvas).playReleasingBands(bands, release);
    queue.finish();
    return outcome;
}

} // namespace

Result<RleOutcome> decodeRle(const DibHeader& header, PixelCanvas& canvas, const RowBands& bands)
{
    switch (header.compression) {
    case DibCompression::Rle8: return playInBands<DibCompression::Rle8>(header, canvas, bands);
    case DibCompression::Rle4: return playInBands<DibCompression::Rle4>(header, canvas, bands);
    default: return playInBands<DibCompression::Rle24>(header, canvas, bands);
    }
}

} // namespace kestrel::picture
