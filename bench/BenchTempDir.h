#pragma once
// A fresh folder under /tmp for one benchmark run, removed with everything in it afterwards.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace bench {

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/pelagor-bench-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("bench: cannot make a folder under /tmp");
        path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace bench
