#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/Picture.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace kestrel::picture {

// The "anih" chunk as stored: ANIHEADER.
struct AniHeader {
    std::uint32_t headerSize = 0;
    std::uint32_t frames = 0;
    std::uint32_t steps = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t planes = 0;
    std::uint32_t displayRate = 0; // jiffies each step shows, unless a "rate" chunk says
    std::uint32_t flags = 0;       // AF_ICON 1: the frames are icons or cursors; AF_SEQUENCE 2
};

// A RIFF "ACON" file walked chunk by chunk, nothing decoded yet. Chunks whose size passes the end
// of the file end the walk: what came before them stays.
struct AniFile {
    AniHeader header;
    std::vector<std::uint32_t> rates;    // one per step; empty without a "rate" chunk
    std::vector<std::uint32_t> sequence; // the frame of each step; empty without a "seq " chunk
    std::vector<QByteArrayView> frames;  // each an .ico or .cur file
    QString title;
    QString author;
    QString damage; // what ended the walk early, empty for a sound file
};

// Whether the bytes start as a RIFF "ACON" file.
bool hasAniSignature(QByteArrayView bytes);

// The chunks of an animated cursor, checked to lie inside the file and held to the limits'
// counts of frames and steps.
Result<AniFile> readAni(QByteArrayView fileBytes, const DecodeLimits& limits);

// An animated cursor: every sound frame decoded once by the icon decoder, within the limit on
// pixels all frames share, and the steps that show them. Steps naming a frame that does not exist
// or did not decode are left out; only a file without one sound frame is an error.
Result<Picture> decodeAni(QByteArrayView fileBytes, const DecodeLimits& limits);

} // namespace kestrel::picture
