#pragma once
// A fresh folder of the test's own (mkdtemp under TMPDIR, else /tmp), removed with everything
// in it when the object goes; its path is empty when none could be made. Header only, for every
// test folder.
//
//     test_support::TempDir dir;
//     writeFile(dir.file("game.script"), "wait 1\n");

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace test_support {

class TempDir {
public:
    TempDir() {
        std::error_code ec;
        const std::filesystem::path root = std::filesystem::temp_directory_path(ec);
        std::string pattern = (ec ? std::filesystem::path("/tmp") : root).string() + "/pelagor-test-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace test_support
