/*
 * Works out folders and file names from the environment, the password database and the
 * executable's own place. The asset lookup builds on `installedDataDir`, and the default store on
 * `userDataDir`, whose empty result is passed on to mean that no home is known. `makeParentDir` is
 * the one function here that creates anything.
 */
#include "host/common/Paths.h"

#include "host/common/Quote.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

#ifndef PELAGOR_DATADIR_FROM_BINDIR
#error "the build defines PELAGOR_DATADIR_FROM_BINDIR (host/CMakeLists.txt)"
#endif

namespace host {

std::string executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return ".";
    return exe.parent_path().string();
}

std::string installedDataDir(const std::string& exeDir) {
    return (fs::path(exeDir) / PELAGOR_DATADIR_FROM_BINDIR).string();
}

std::string findAssetDir(const std::string& exeDir) {
    // Taken without looking whether the folder exists, so a wrong setting does not fall back to
    // another folder.
    if (const char* env = std::getenv("PELAGOR_ASSETS"); env && *env) return env;
    const fs::path build = fs::path(exeDir) / "assets";
    const fs::path installed = fs::path(installedDataDir(exeDir)) / "assets";
    std::error_code ec;
    if (fs::is_directory(build, ec)) return build.string();
    // Normalised for display: with "../share/pelagor" as the relative part, "/usr/bin" gives
    // "/usr/share/pelagor/assets".
    if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    return build.string();
}

std::string userDataDir() {
    // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored, like an empty one.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return (fs::path(xdg) / "pelagor").string();
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) return {};
    return (fs::path(home) / ".local" / "share" / "pelagor").string();
}

std::string defaultStorePath() {
    const std::string dir = userDataDir();
    if (dir.empty()) return {};
    return (fs::path(dir) / "progress.db").string();
}

bool makeParentDir(const std::string& filePath, std::string& error) {
    const fs::path parent = fs::path(filePath).parent_path();
    // A bare name such as "p.db" has no folder part, so there is nothing to create.
    if (parent.empty()) return true;
    std::error_code ec;
    fs::create_directories(parent, ec);
    // `ec` is tested, not the return value, which is also false when the folder already exists.
    if (ec) {
        error = "cannot create the folder " + quotedPath(parent.string()) + ": " + ec.message();
        return false;
    }
    return true;
}

std::string leaderboardPathFor(const std::string& storePath) {
    const fs::path store(storePath);
    // Only the last extension goes: "/d/a.b.db" gives "/d/a.b-leaderboard.tsv".
    return (store.parent_path() / (store.stem().string() + "-leaderboard.tsv")).string();
}

std::string localTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

}  // namespace host
