/*
 * Deletes stale temporaries in two steps: a name test picks candidates from a folder, then
 * `removeIfStale` checks the file itself. `sweep` joins the two and serves both public functions,
 * which differ only in how they find the base name.
 */
#include "host/common/Leftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <filesystem>

#include "engine/Log.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// "<base>." and six letters or digits, as mkstemp makes them.
bool isTemporaryOf(const std::string& name, const std::string& base) {
    // The 7 is the dot plus six characters: "desktop.conf" has 12, so a match has 19. Testing the
    // size first keeps the index at the dot in range.
    if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
        return false;
    for (std::size_t i = base.size() + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

void removeIfStale(const fs::path& path) {
    struct stat info {};
    // lstat looks at a link itself, so a link is skipped whatever it points to.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return;
    // At 9 seconds a file stays, at 10 it goes. A modification time in the future gives a negative
    // age and stays too.
    if (std::time(nullptr) - info.st_mtime < kLeftoverAge.count()) return;
    if (::unlink(path.c_str()) == 0) engine::logLine("host: removed '%s', left by a game that was stopped while saving", path.c_str());
}

template <class Matches>
void sweep(const fs::path& folder, const Matches& matches) {
    // Errors end the sweep quietly, so a folder that does not exist is no problem.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (matches(name)) removeIfStale(it->path());
    }
}

}  // namespace

void removeLeftoversOf(const std::string& file) {
    const fs::path path(file);
    const std::string base = path.filename().string();
    if (base.empty()) return;
    // A bare file name has no parent path and means the current folder.
    sweep(path.has_parent_path() ? path.parent_path() : fs::path("."), [&](const std::string& name) { return isTemporaryOf(name, base); });
}

void removeLeftoversIn(const std::string& folder, const std::string& extension) {
    if (folder.empty()) return;
    sweep(folder, [&](const std::string& name) {
        // "pelagor-1.replay.a1B2c3" has 23 characters, so `at` is 16 and the base is
        // "pelagor-1.replay".
        const std::size_t at = name.size() >= 7 ? name.size() - 7 : std::string::npos;
        if (at == std::string::npos || at < extension.size()) return false;
        const std::string base = name.substr(0, at);
        // The base must be longer than the extension, so a temporary of a file named just
        // ".replay" is left alone.
        return base.size() > extension.size() && base.compare(base.size() - extension.size(), extension.size(), extension) == 0 &&
               isTemporaryOf(name, base);
    });
}

}  // namespace host
