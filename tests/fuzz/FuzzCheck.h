#pragma once
// What every fuzz target asks of a message: one line, printable, short whatever the input.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline void expectShortPrintable(std::string_view message, std::size_t limit = 1200) {
    bool ok = message.size() <= limit;
    for (const char c : message) ok = ok && (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    if (!ok) {
        std::fprintf(stderr, "fuzz: not one short printable line (%zu bytes)\n", message.size());
        std::abort();
    }
}

}  // namespace fuzz
