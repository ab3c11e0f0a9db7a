#pragma once
// Whole files for tests, header only (the fuzz targets and the board's tests use it without the
// support library).
//
//     const std::string text = test_support::readFile(path);   // "" when it cannot be read

#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// The bytes of the file, exactly; empty when it is missing or unreadable.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace test_support
