/*
 * Judges from header arithmetic alone, decoding no audio, whether MP3 bytes in memory were cut
 * short. checkSound skips a leading ID3 tag, compares the length declared in the first frame with
 * the bytes present, then steps from frame to frame. frameAt supplies each step's length; a length
 * of 0 means no usable header and ends the check without complaint.
 */
#include "platform/sdl/SoundCheck.h"

#include <cstdint>

namespace sdl {
namespace {

// A plain char may be signed, and 0xFF would then compare as -1. The index is not checked here.
std::uint8_t at(std::string_view b, std::size_t i) { return static_cast<std::uint8_t>(b[i]); }

struct Frame {
    std::size_t length = 0;  // 0: not a Layer III frame header
    std::size_t xingOffset = 0;
};

Frame frameAt(std::string_view b, std::size_t i) {
    Frame frame;
    if (i + 4 > b.size() || at(b, i) != 0xFF || (at(b, i + 1) & 0xE0) != 0xE0) return frame;
    const int version = (at(b, i + 1) >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (at(b, i + 1) >> 1) & 3;    // 1: Layer III
    const int bitrateIndex = at(b, i + 2) >> 4;
    const int rateIndex = (at(b, i + 2) >> 2) & 3;
    const int padding = (at(b, i + 2) >> 1) & 1;
    const bool mono = (at(b, i + 3) >> 6) == 3;
    // Besides rejecting reserved values, this keeps both indexes inside the tables below. Bitrate
    // index 0 (free format) states no rate to compute a length from.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return frame;
    static constexpr int kRates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kRates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int kSampleRates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int bitrate = (mpeg1 ? kRates1 : kRates2)[bitrateIndex] * 1000;
    const int sampleRate = kSampleRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1
                                                                                : 2);
    // MPEG-1 at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 gives 417, or 418 with padding.
    frame.length = static_cast<std::size_t>((mpeg1 ? 144 : 72) * bitrate / sampleRate + padding);
    frame.xingOffset = i + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    return frame;
}

std::uint32_t be32(std::string_view b, std::size_t i) {
    return (std::uint32_t{at(b, i)} << 24) | (std::uint32_t{at(b, i + 1)} << 16) | (std::uint32_t{at(b, i + 2)} << 8) |
           at(b, i + 3);
}

}  // namespace

std::string checkSound(std::string_view b) {
    std::size_t start = 0;
    if (b.size() >= 10 && b.substr(0, 3) == "ID3") {
        // Each size byte carries seven bits: bytes 0, 0, 2, 1 mean 257, so the audio starts at
        // 267.
        start = 10 + ((std::size_t{at(b, 6)} & 0x7F) << 21 | (std::size_t{at(b, 7)} & 0x7F) << 14 |
                      (std::size_t{at(b, 8)} & 0x7F) << 7 | (std::size_t{at(b, 9)} & 0x7F));
        if (at(b, 5) & 0x10) start += 10;  // a footer follows the tag
        if (start >= b.size()) return "truncated: the file ends inside its ID3 tag";
    }
    const Frame first = frameAt(b, start);
    if (first.length == 0) return "";  // no MP3 frame where one should be: SDL_mixer decides
    std::size_t end = b.size();
    if (end >= start + 128 && b.substr(end - 128, 3) == "TAG") end -= 128;  // ID3v1 at the end

    // LAME and most encoders put the stream's length in bytes into the first frame.
    if (first.xingOffset + 16 <= end) {
        const std::string_view tag = b.substr(first.xingOffset, 4);
        if ((tag == "Xing" || tag == "Info") && (be32(b, first.xingOffset + 4) & 2)) {
            // Flag 1 means a four-byte frame count comes before the byte count, which then sits at
            // offset 12 instead of 8. The 16-byte check above covers both.
            const std::uint32_t declared = be32(b, first.xingOffset + 12 - ((be32(b, first.xingOffset + 4) & 1) ? 0 : 4));
            if (declared > 0 && end - start < declared)
                return "truncated: the MP3 holds " + std::to_string(end - start) + " of its " + std::to_string(declared) + " bytes";
        }
    }
    for (std::size_t i = start;;) {
        const Frame frame = frameAt(b, i);
        if (frame.length == 0) return "";  // the end of the frames (or something after them)
        if (i + frame.length > end) return "truncated: the MP3 ends inside a frame";
        i += frame.length;
        if (i == end) return "";
    }
}

}  // namespace sdl
