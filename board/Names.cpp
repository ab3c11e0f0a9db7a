/*
 * Walks a name one UTF-8 sequence at a time, decoding each into its code point, and returns the
 * first problem it meets as a sentence. Length is counted in code points, not bytes, so a letter
 * followed by a combining accent counts as two.
 */
#include "board/Names.h"

namespace board {

std::string nameProblem(std::string_view name) {
    if (name.empty()) return "a name needs at least 1 character";
    int characters = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        std::size_t length = 0;
        char32_t point = 0;
        if (c < 0x80) length = 1, point = c;
        else if ((c & 0xE0) == 0xC0)
            length = 2, point = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            length = 3, point = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            length = 4, point = c & 0x07;
        else
            return "a name must be valid UTF-8";
        if (i + length > name.size()) return "a name must be valid UTF-8";
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xC0) != 0x80) return "a name must be valid UTF-8";
            // Each following byte adds six bits: for C3 A9 the lead byte leaves 3, and 3 << 6 |
            // 0x29 gives 0xE9, which is é.
            point = (point << 6) | (next & 0x3F);
        }
        // Refusing longer spellings leaves one byte form per code point, which comparing names as
        // bytes relies on; C0 AF would otherwise be a second '/'.
        const bool overlong = (length == 2 && point < 0x80) || (length == 3 && point < 0x800) ||
                              (length == 4 && point < 0x10000);
        if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return "a name must be valid UTF-8";
        if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return "a name may not hold control characters";
        ++characters;
        i += length;
    }
    if (characters > 20) return "a name has at most 20 characters";
    if (name.front() == ' ' || name.back() == ' ') return "a name may not begin or end with a space";
    return {};
}

}  // namespace board
