#pragma once
// A player's name: 1 to 20 characters of valid UTF-8, none of them a control character
// (U+0000..U+001F, U+007F..U+009F), and no space at either end. Compared byte for byte.

#include <string>
#include <string_view>

namespace board {

// Empty when `name` is fine, else what is wrong with it.
std::string nameProblem(std::string_view name);

}  // namespace board
