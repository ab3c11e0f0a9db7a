#pragma once
// A fresh folder under /tmp (or another folder) for one benchmark run, removed with everything
// in it afterwards.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace bench {

struct TempDir {
    std::string path;
    explicit TempDir(const std::string& under = "/tmp") {
        std::string pattern = under + "/pelagor-bench-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("bench: cannot make a folder under " + under);
        path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace bench
