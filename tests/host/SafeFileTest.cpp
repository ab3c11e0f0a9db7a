// Replacing a file as a whole: links planted where a temporary could go are not followed.

#include "host/SafeFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SafeFile, LinksPlantedAtTemporaryNamesAreNotFollowed) {
    char name[] = "/tmp/pelagor-safefile-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const fs::path dir = name;
    const fs::path victim = dir / "victim";
    std::ofstream(victim, std::ios::binary) << "precious";
    for (const char* file : {"desktop.conf", "progress-leaderboard.tsv"}) {
        SCOPED_TRACE(file);
        const fs::path target = dir / file;
        // The names the files were written through before: "<file>.new" and "<file>.tmp<pid>".
        const std::vector<fs::path> planted = {target.string() + ".new", target.string() + ".tmp" + std::to_string(::getpid())};
        for (const fs::path& link : planted) fs::create_symlink(victim, link);
        std::string error;
        ASSERT_TRUE(host::replaceFile(target.string(), "sensitivity=1.0000\n", error)) << error;
        EXPECT_EQ(readFile(target), "sensitivity=1.0000\n");
        EXPECT_EQ(readFile(victim), "precious");
        for (const fs::path& link : planted) EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << link;
    }
    fs::remove_all(dir);
}

}  // namespace
