/*
 * Turns arbitrary bytes into short printable text for messages. `appendPrintable` goes through the
 * input character by character, asks `utf8Length` whether the bytes form one, and copies or
 * escapes them. It returns how many bytes it took, and the public functions compare that with the
 * full length to decide whether to add the cut note.
 */
#include "host/common/Quote.h"

#include <cstdint>

namespace host {
namespace {

// Length of the UTF-8 sequence that starts at `at` (1 to 4), or 0 when the bytes there are not
// one (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    // Leads 0xC0 and 0xC1 are left out because they could only begin overlong forms. The mask
    // keeps the lead's share of the code point.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07u;
    else
        return 0;
    // Must come before the loop, which reads up to `length` bytes without checking the end.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: 0xC3 0xA9 starts with 3 and becomes 3 * 64 + 0x29
        // = 0xE9.
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    // Two-byte forms need no test here, as a lead of 0xC2 already gives at least 0x80.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) return 0;
    return length;
}

void appendEscaped(std::string& out, std::uint8_t byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (byte) {
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default:
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
    }
}

}  // namespace

namespace {

// Appends the escaped prefix of `text`; returns the bytes it took.
std::size_t appendPrintable(std::string& out, std::string_view text, std::size_t maxChars, bool escapeQuotes = true) {
    std::size_t chars = 0;
    std::size_t at = 0;
    // The limit counts characters of the input, not of the result: an escape such as \x1b uses up
    // one, though it adds four.
    while (at < text.size() && chars < maxChars) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        const std::size_t length = utf8Length(text, at);
        // A bad sequence gives up only its first byte, so a valid character right after it is
        // still found.
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            appendEscaped(out, byte);
            at += 1;
        } else if (escapeQuotes && (byte == '\'' || byte == '\\')) {
            out += '\\';
            out += static_cast<char>(byte);
            at += 1;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
        ++chars;
    }
    return at;
}

std::string cutNote(std::string_view text) { return "... (" + std::to_string(text.size()) + " bytes)"; }

}  // namespace

std::string quoted(std::string_view text, std::size_t maxChars) {
    std::string out = "'";
    const std::size_t taken = appendPrintable(out, text, maxChars);
    out += "'";
    if (taken < text.size()) out += cutNote(text);
    return out;
}

std::string printable(std::string_view text, std::size_t maxChars) {
    std::string out;
    if (appendPrintable(out, text, maxChars) < text.size()) out += cutNote(text);
    return out;
}

std::string printableReason(std::string_view text, std::size_t maxChars) {
    std::string out;
    if (appendPrintable(out, text, maxChars, false) < text.size()) out += cutNote(text);
    return out;
}

}  // namespace host
