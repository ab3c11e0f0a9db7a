#pragma once
// Words and names quoted in messages. What a user gave can be anything: a megabyte-long line,
// NUL bytes, terminal escapes. A message shows at most a short prefix of it, with every
// control byte and every byte that is not UTF-8 written as an escape, so whatever was given
// the message stays one short, printable line.

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Characters of a bad word shown in a message; a longer word is cut there.
inline constexpr std::size_t kQuotedWordChars = 60;
// Characters of a file name shown in a message: room for any real path.
inline constexpr std::size_t kQuotedPathChars = 300;

// `text` between single quotes, at most `maxChars` characters of it; control bytes (below
// 0x20 and 0x7f) as \n, \r, \t or \xNN, bytes that are not UTF-8 as \xNN, a quote or a
// backslash as \' or \\. A cut word ends with "..." after the quote and the word's full
// length: 'abc...'... (1048576 bytes).
std::string quoted(std::string_view text, std::size_t maxChars = kQuotedWordChars);
// The same for a file name: a longer limit.
inline std::string quotedPath(std::string_view path) { return quoted(path, kQuotedPathChars); }
// Escaped and cut the same way, without the quotes (a file name at the head of a message).
std::string printable(std::string_view text, std::size_t maxChars = kQuotedPathChars);
// A reason another part made, which quotes its own names: control bytes and bytes that are
// not UTF-8 escaped, quotes and backslashes kept as they are, cut at `maxChars`.
std::string printableReason(std::string_view text, std::size_t maxChars = 2 * kQuotedPathChars);

}  // namespace host
