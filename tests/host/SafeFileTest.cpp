// Replacing a file as a whole: links planted where a temporary could go are not followed.

#include "host/common/SafeFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/Files.h"

namespace {

namespace fs = std::filesystem;

using test_support::readFile;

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

// An output is always a new file: what was at its name (a file with other links, a link) is
// replaced, never written through; what is no file is refused; a shot that must not replace
// anything refuses a planted link.
TEST(SafeFile, OutputsAreNewFilesAndNeverWriteThroughWhatWasThere) {
    char name[] = "/tmp/pelagor-outputs-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const fs::path dir = name;
    std::ofstream(dir / "asset.png", std::ios::binary) << "an asset";
    fs::create_hard_link(dir / "asset.png", dir / "trace.json");
    fs::create_symlink(dir / "asset.png", dir / "link.json");
    fs::create_directory(dir / "folder");
    std::string error;
    for (const char* output : {"trace.json", "link.json", "new.json"}) {
        SCOPED_TRACE(output);
        const int fd = host::openOutputFile((dir / output).string(), error);
        ASSERT_GE(fd, 0) << error;
        ASSERT_EQ(::write(fd, "{}\n", 3), 3);
        ::close(fd);
        EXPECT_EQ(readFile(dir / output), "{}\n");
        EXPECT_FALSE(fs::is_symlink(dir / output));
        EXPECT_EQ(readFile(dir / "asset.png"), "an asset") << "the old file is left as it was";
    }
    EXPECT_LT(host::openOutputFile((dir / "folder").string(), error), 0);
    EXPECT_EQ(error, "cannot open '" + (dir / "folder").string() + "' for writing: it is there and it is not a file");

    const auto write = [](const std::string& temp, std::string&) {
        std::ofstream(temp, std::ios::binary) << "picture";
        return true;
    };
    host::PlacedWrite result;
    fs::create_symlink(dir / "victim.png", dir / "shot.png");  // dangling: where the shot would go
    EXPECT_FALSE(host::writeFileInPlace((dir / "shot.png").string(), false, write, {}, result));
    EXPECT_TRUE(result.refused);
    std::string expected(1, '\'');  // (built up: "'" + path trips GCC 12 -O3 -Wrestrict)
    expected.append((dir / "shot.png").string()).append("' is already there (a file or a link); it was left as it was");
    EXPECT_EQ(result.error, expected);
    EXPECT_FALSE(fs::exists(dir / "victim.png"));
    EXPECT_TRUE(host::writeFileInPlace((dir / "fresh.png").string(), false, write, {}, result)) << result.error;
    EXPECT_EQ(readFile(dir / "fresh.png"), "picture");
    const auto refuse = [](int) { return std::string("no"); };
    EXPECT_FALSE(host::writeFileInPlace((dir / "refused.png").string(), true, write, refuse, result));
    EXPECT_TRUE(result.refused);
    EXPECT_FALSE(fs::exists(dir / "refused.png"));
    std::size_t left = 0;
    for (const auto& entry : fs::directory_iterator(dir)) left += entry.path().filename().string().rfind(".pelagor-", 0) == 0;
    EXPECT_EQ(left, 0u) << "no folder of a write is left behind";
    fs::remove_all(dir);
}

}  // namespace
