/*
 * Tells PNG from JPEG by the leading bytes, then walks the file from chunk to chunk or marker to
 * marker without decoding any pixels. Each walk keeps one offset, and tests it against the size
 * before reading there, since the byte readers do no bounds check of their own. The walk stops at
 * the first problem or at the format's end marker; bytes after that marker are not looked at. What
 * was learned up to then, format and size included, is returned either way.
 */
#include "platform/sdl/PictureCheck.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace sdl {
namespace {

std::uint32_t be16(std::string_view b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) << 8) | static_cast<std::uint8_t>(b[at + 1]);
}

std::uint32_t be32(std::string_view b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }

std::uint8_t byteAt(std::string_view b, std::size_t at) { return static_cast<std::uint8_t>(b[at]); }

// Takes the check by value and changes only the verdict, so a size read before the damage is still
// reported.
PictureCheck bad(PictureCheck check, std::string problem) {
    check.ok = false;
    check.problem = std::move(problem);
    return check;
}

PictureCheck checkPng(std::string_view b) {
    PictureCheck check;
    check.format = PictureFormat::Png;
    std::size_t at = 8;
    for (bool first = true;; first = false) {
        if (at + 8 > b.size()) return bad(check, "truncated: the PNG ends before its IEND chunk");
        const std::uint32_t length = be32(b, at);
        const std::string_view type = b.substr(at + 4, 4);
        // PNG limits a chunk length to 2^31 - 1. Stopping here also keeps length + 4 below from
        // wrapping round in 32 bits.
        if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            return bad(check, "corrupt: a PNG chunk of " + std::to_string(length) + " bytes");
        if (first && type != "IHDR") return bad(check, "corrupt: the PNG does not start with its IHDR chunk");
        // A chunk is 12 bytes besides its data: length, type and CRC, 4 each. This has to come
        // before the CRC is computed, which reads all of them.
        if (at + 12 + length > b.size())
            return bad(check, "truncated: the PNG ends inside its " + std::string(type) + " chunk");
        const auto* typeAndData = reinterpret_cast<const Bytef*>(b.data() + at + 4);
        // The CRC covers the type and the data but not the length field, hence the start at at + 4
        // and the 4 extra bytes.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), typeAndData, static_cast<uInt>(length + 4));
        if (crc != be32(b, at + 8 + length))
            return bad(check, "corrupt: the PNG's " + std::string(type) + " chunk fails its CRC");
        if (type == "IHDR" && length >= 8) {
            // Capped before the cast, so a huge value cannot turn negative as an int: 70000 is
            // reported as 65536.
            check.width = static_cast<int>(std::min<std::uint32_t>(be32(b, at + 8), 1u << 16));
            check.height = static_cast<int>(std::min<std::uint32_t>(be32(b, at + 12), 1u << 16));
        }
        if (type == "IEND") return check;
        at += 12 + length;
    }
}

bool isFrameHeader(std::uint8_t marker) {
    // C4, C8 and CC lie in the same range but are not frame headers (Huffman tables, a reserved
    // marker, arithmetic coding conditions).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

PictureCheck checkJpeg(std::string_view b) {
    PictureCheck check;
    check.format = PictureFormat::Jpeg;
    const std::string truncated = "truncated: the JPEG ends before its end marker";
    std::size_t at = 2;
    for (;;) {
        if (at >= b.size()) return bad(check, truncated);
        if (byteAt(b, at) != 0xFF)
            return bad(check, "corrupt: no JPEG marker at byte " + std::to_string(at));
        while (at < b.size() && byteAt(b, at) == 0xFF) ++at;  // fill bytes
        if (at >= b.size()) return bad(check, truncated);
        const std::uint8_t marker = byteAt(b, at++);
        if (marker == 0xD9) return check;                                    // EOI
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0x00 || marker == 0xD8)
            return bad(check, "corrupt: a misplaced JPEG marker at byte " + std::to_string(at - 1));
        if (at + 2 > b.size()) return bad(check, truncated);
        // The length counts its own two bytes, so 16 means 14 bytes of data, and adding it to the
        // offset lands on the next marker.
        const std::uint32_t length = be16(b, at);
        if (length < 2) return bad(check, "corrupt: a JPEG segment of " + std::to_string(length) + " bytes");
        if (at + length > b.size()) return bad(check, truncated);
        // The decoder sizes its buffers by the first frame header; a damaged file may carry
        // several, so the largest of each side is what the size limit must see.
        if (isFrameHeader(marker) && length >= 7) {
            // After the length come one byte of precision, then height, then width, which is why 7
            // bytes are needed.
            check.height = std::max(check.height, static_cast<int>(be16(b, at + 3)));
            check.width = std::max(check.width, static_cast<int>(be16(b, at + 5)));
        }
        at += length;
        if (marker != 0xDA) continue;
        // Entropy-coded data after a scan header: 0xFF is followed by a stuffed 0x00, a restart
        // marker or fill, until the next marker.
        for (;;) {
            if (at + 1 >= b.size()) return bad(check, truncated);
            if (byteAt(b, at) != 0xFF) {
                ++at;
                continue;
            }
            const std::uint8_t next = byteAt(b, at + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                at += 2;
            } else if (next == 0xFF) {
                // Moves one byte only, as the second 0xFF may open the marker: in FF FF D9 the
                // next pass sees FF D9 and leaves.
                ++at;
            } else {
                // The offset stays on the 0xFF, where the outer loop expects a marker; another
                // scan may follow, not just the end.
                break;
            }
        }
    }
}

}  // namespace

PictureCheck checkPicture(std::string_view bytes) {
    static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
    // For fewer than 8 bytes substr gives what there is, which cannot match.
    if (bytes.substr(0, 8) == kPng) return checkPng(bytes);
    if (bytes.size() >= 3 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8 && byteAt(bytes, 2) == 0xFF)
        return checkJpeg(bytes);
    PictureCheck other;
    if (bytes.empty()) return bad(other, "empty");
    return bad(other, "not a PNG or JPEG picture");
}

}  // namespace sdl
