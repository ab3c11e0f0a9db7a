/*
 * Compares each output of a run with its inputs and with the outputs listed before it, and words
 * the first clash found. Every path is first turned into an Identity, its device and inode plus
 * its resolved name, and the comparisons work on those alone. Nothing is created or changed on
 * disk.
 */
#include "host/OutputCheck.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "host/Quote.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// More links than this in a row is a loop; the path is then taken as it stands.
constexpr int kMaxLinks = 40;

// Device and inode mean something only when exists is true; resolved is filled in either way.
struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string resolved;  // absolute, every link followed
};

// Follows links by hand so that a last link whose target does not exist yet still leads to the
// target's name. Errors fall back to the path as far as it is known.
std::string resolve(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        // The folders above may be links too: resolve them before reading this one.
        const fs::path parent = fs::weakly_canonical(p.parent_path(), ec);
        if (!ec) p = parent / p.filename();
        if (!fs::is_symlink(fs::symlink_status(p, ec))) break;
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative target counts from the folder holding the link, so link /a/l to "b/p.db"
        // becomes /a/b/p.db.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    const fs::path canonical = fs::weakly_canonical(p, ec);
    return (ec ? p.lexically_normal() : canonical).string();
}

Identity identify(const std::string& path) {
    Identity id;
    struct stat info {};
    // stat follows links, so a dangling one counts as not existing and is matched by its resolved
    // name alone.
    if (::stat(path.c_str(), &info) == 0) {
        id.exists = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
    }
    id.resolved = resolve(path);
    return id;
}

bool sameFile(const Identity& a, const Identity& b) {
    if (a.exists && b.exists && a.device == b.device && a.inode == b.inode) return true;
    return a.resolved == b.resolved;
}

bool insideFolder(const Identity& folder, const Identity& file) {
    // A new name inside an input folder overwrites nothing, so it is no clash.
    if (!file.exists) return false;
    // The closing slash keeps /x/assets from matching /x/assets2/a.png; the root folder already
    // ends in one.
    const std::string prefix = folder.resolved.ends_with('/') ? folder.resolved : folder.resolved + "/";
    return file.resolved.rfind(prefix, 0) == 0;
}

std::string describe(const RunFile& file) { return file.what + " " + quotedPath(file.path); }

}  // namespace

std::string findOutputClash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
    std::vector<Identity> inputIds, outputIds;
    for (const RunFile& input : inputs) inputIds.push_back(identify(input.path));
    for (const RunFile& output : outputs) outputIds.push_back(identify(output.path));
    const std::string tail = "; nothing was opened or written";
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (inputs[i].folder) {
                if (insideFolder(inputIds[i], outputIds[o]))
                    return describe(outputs[o]) + " is a file of " + describe(inputs[i]) + tail;
            } else if (sameFile(inputIds[i], outputIds[o])) {
                return describe(outputs[o]) + " is the same file as " + describe(inputs[i]) + tail;
            }
        }
        // Looking only at earlier outputs tests each pair once and never an output against itself.
        for (std::size_t other = 0; other < o; ++other)
            if (sameFile(outputIds[other], outputIds[o]))
                return describe(outputs[o]) + " is the same file as " + describe(outputs[other]) + tail;
    }
    return {};
}

}  // namespace host
