/*
 * Decides whether a path about to be written would hit a file the run reads, another output, or
 * something that is not a regular file. `walk` and `identify` turn each path into an `Identity`,
 * and `sameFile` and `insideFolder` compare those. `findOutputClash` gathers the inputs first,
 * then takes the outputs in order against the inputs and the outputs already accepted.
 * `checkOpenedOutput` starts from a descriptor instead of a name, so it compares device and inode.
 * Both return the first clash as a message, and an empty string when they find none.
 */
#include "host/common/OutputCheck.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <system_error>

#include "host/common/Quote.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// More links than this on one path is a loop; the path is then taken as it stands.
constexpr int kMaxLinks = 40;
// Files of an input folder compared by inode; a folder with more is compared by path only
// beyond them (the asset pack has about a hundred).
constexpr int kMaxFolderEntries = 20000;

// File systems whose files are the kernel's view of processes, devices or itself.
constexpr long kProcMagic = 0x9fa0;
constexpr long kSysfsMagic = 0x62656572;
constexpr long kDevptsMagic = 0x1cd1;

// What was learnt of one path at one moment. The device and inode fields mean something only while
// the matching `exists` or `parentExists` is true; otherwise they are still zero and must not be
// compared.
struct Identity {
    bool exists = false;
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    bool parentExists = false;
    dev_t parentDevice = 0;
    ino_t parentInode = 0;
    std::string name;      // the last part of `resolved`
    std::string resolved;  // absolute, every link followed
    std::string alias;     // why the name is refused as an output whatever the inputs
};

bool under(const std::string& path, const char* root) {
    // The slash is added for the comparison so that "/devices/x" does not count as under "/dev",
    // while "/dev" itself does.
    const std::string prefix = root;
    return path == prefix || path.rfind(prefix + "/", 0) == 0;
}

bool specialRoot(const std::string& path) { return under(path, "/proc") || under(path, "/dev") || under(path, "/sys"); }

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/a/b" gives "/a", "/a" gives "/", and "/" gives "/" again, so a ".." at the root stays
    // there.
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Follows `path` one part at a time, reading each link as text (a link in /proc names its
// target only by that), so a way through /proc or /dev is seen whatever it ends in.
std::string walk(const std::string& path, std::string& alias) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    // The parts still to be walked. A link's target goes in at the front, ahead of whatever
    // followed the link.
    std::deque<std::string> parts;
    for (const fs::path& part : absolute.relative_path()) parts.push_back(part.string());
    std::string current = "/";
    // Counts the links followed over the whole path, not per part, so a loop that spans several
    // links ends too.
    int hops = 0;
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        // A trailing slash makes an empty last part, which would otherwise add a second slash.
        if (part.empty() || part == ".") continue;
        // Applied to `current`, where links are already replaced, as the kernel does it. Cutting
        // "link/.." out of the text beforehand could end in another folder.
        if (part == "..") {
            current = parentOf(current);
            continue;
        }
        const std::string next = current == "/" ? "/" + part : current + "/" + part;
        // Tested before the link is read, so "/dev/stdout" is refused by its own name and not
        // followed to an ordinary file behind it. The parts left over are dropped, because the
        // alias alone settles the answer.
        if (specialRoot(next)) {
            alias = "is under " + std::string(under(next, "/proc") ? "/proc" : under(next, "/dev") ? "/dev"
                                                                                                   : "/sys") +
                    " (a process's, device's or the kernel's file, not one of its own)";
            return next;
        }
        struct stat info {};
        // A part that is not there fails `lstat` and is kept as text, so the path of a file not
        // yet created still resolves to its end.
        if (hops < kMaxLinks && ::lstat(next.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            const fs::path target = fs::read_symlink(next, ec);
            if (!ec) {
                ++hops;
                std::deque<std::string> more;
                for (const fs::path& p : target.relative_path()) more.push_back(p.string());
                // With "/a/l" linking to "x/y" and "z" still to come, the queue becomes x, y, z
                // and the walk ends at "/a/x/y/z".
                parts.insert(parts.begin(), more.begin(), more.end());
                // `current` has not taken the link's own name, so a relative target goes on from
                // the folder holding the link; only an absolute one starts again at the root.
                if (target.is_absolute()) current.assign(1, '/');  // (an assignment from "/" trips GCC 12 -O3 -Wrestrict)
                continue;
            }
        }
        current = next;
    }
    return current;
}

Identity identify(const std::string& path) {
    Identity id;
    id.resolved = walk(path, id.alias);
    const std::size_t slash = id.resolved.rfind('/');
    id.name = id.resolved.substr(slash + 1);
    struct stat info {};
    // `resolved` has its links followed already. A failure of any kind leaves `exists` false and
    // the numbers at zero.
    if (::stat(id.resolved.c_str(), &info) == 0) {
        id.exists = true;
        id.mode = info.st_mode;
        id.device = info.st_dev;
        id.inode = info.st_ino;
    }
    // The folder is looked up as well, because it is what identifies a file that does not exist
    // yet.
    const std::string parent = parentOf(id.resolved);
    if (::stat(parent.c_str(), &info) == 0) {
        id.parentExists = true;
        id.parentDevice = info.st_dev;
        id.parentInode = info.st_ino;
    }
    if (id.alias.empty()) {
        // /proc or /sys mounted somewhere else.
        struct statfs fsInfo {};
        // The folder is asked, not the file, since the file may not exist. `walk` knows these file
        // systems only by their usual places.
        if (::statfs(parent.c_str(), &fsInfo) == 0 &&
            (fsInfo.f_type == kProcMagic || fsInfo.f_type == kSysfsMagic || fsInfo.f_type == kDevptsMagic))
            id.alias = "is in a folder of the kernel's (a proc, sys or devpts file system)";
    }
    return id;
}

bool sameFile(const Identity& a, const Identity& b) {
    // When both exist, the numbers decide alone: two hard links match although their paths differ.
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    if (a.resolved == b.resolved) return true;
    // Neither there yet (or one of them): the same entry of the same folder.
    return !a.exists && !b.exists && a.parentExists && b.parentExists && a.parentDevice == b.parentDevice &&
           a.parentInode == b.parentInode && a.name == b.name;
}

// An input folder: its identity and the identities of the files in it (and in its folders).
struct Folder {
    Identity id;
    // Device and inode of regular files only; an inode number by itself is unique only within one
    // device.
    std::vector<std::pair<dev_t, ino_t>> files;
};

Folder scanFolder(const std::string& path) {
    Folder folder{identify(path), {}};
    std::error_code ec;
    int seen = 0;
    // An error, a missing folder included, ends the loop and keeps what was gathered so far.
    // `seen` counts folders and links too, not just the files kept.
    for (auto it = fs::recursive_directory_iterator(folder.id.resolved, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator() && seen < kMaxFolderEntries; it.increment(ec), ++seen) {
        struct stat info {};
        // `lstat` keeps a link inside the folder from being listed as the file it leads to.
        if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) folder.files.emplace_back(info.st_dev, info.st_ino);
    }
    return folder;
}

bool insideFolder(const Folder& folder, const Identity& file) {
    // A name that is not there yet is no input, even when it lies under the root.
    if (!file.exists) return false;
    const std::string& root = folder.id.resolved;
    // A root of "/" already ends in a slash; adding another would make "//", which no resolved
    // path starts with.
    const std::string prefix = root.ends_with('/') ? root : root + "/";
    if (file.resolved.rfind(prefix, 0) == 0) return true;
    for (const auto& [device, inode] : folder.files)
        if (device == file.device && inode == file.inode) return true;
    return false;
}

std::string describe(const RunFile& file) { return file.what + " " + quotedPath(file.path); }

// Called once a file is known not to be regular, so the last line is left for the remaining kinds.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device node";
    return "not a regular file";
}

const char* const kTail = "; nothing was opened or written";

}  // namespace

std::string findOutputClash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
    std::vector<Identity> inputIds;
    // Has the same indexes as `inputs`; the slot of an input that is not a folder stays at its
    // defaults.
    std::vector<Folder> folders(inputs.size());
    // Done once before the outputs, so a large folder is scanned a single time however many
    // outputs there are.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].folder) folders[i] = scanFolder(inputs[i].path);
        inputIds.push_back(inputs[i].folder ? folders[i].id : identify(inputs[i].path));
    }
    std::vector<Identity> outputIds;
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        const Identity id = identify(outputs[o].path);
        if (!id.alias.empty()) return describe(outputs[o]) + " " + id.alias + kTail;
        if (id.exists && !S_ISREG(id.mode)) return describe(outputs[o]) + " is " + kindOf(id.mode) + ", not a file" + kTail;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (inputs[i].folder) {
                if (insideFolder(folders[i], id)) return describe(outputs[o]) + " is a file of " + describe(inputs[i]) + kTail;
            } else if (sameFile(inputIds[i], id)) {
                return describe(outputs[o]) + " is the same file as " + describe(inputs[i]) + kTail;
            }
        }
        // Only earlier outputs are compared, so each pair is looked at once and the message names
        // the later one first.
        for (std::size_t other = 0; other < o; ++other)
            if (sameFile(outputIds[other], id))
                return describe(outputs[o]) + " is the same file as " + describe(outputs[other]) + kTail;
        // Reached only by an output that passed, which keeps `outputIds[k]` in step with
        // `outputs[k]`.
        outputIds.push_back(id);
    }
    return {};
}

std::string checkOpenedOutput(int fd, const RunFile& output, const std::vector<RunFile>& inputs) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return describe(output) + " cannot be looked at once open" + kTail;
    if (!S_ISREG(opened.st_mode)) return describe(output) + " is " + kindOf(opened.st_mode) + ", not a file" + kTail;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        // Reading the folder needs a descriptor of its own, which shows up in the listing and has
        // to be skipped like `fd`.
        const int own = ::dirfd(fds);
        std::string clash;
        while (const dirent* entry = ::readdir(fds)) {
            char* end = nullptr;
            const long other = std::strtol(entry->d_name, &end, 10);
            // Drops "." and "..", which are not numbers.
            if (*end != '\0' || end == entry->d_name || other == fd || other == own) continue;
            struct stat info {};
            // A descriptor listed a moment ago may be closed by now; it is passed over.
            if (::fstat(static_cast<int>(other), &info) != 0) continue;
            if (info.st_dev == opened.st_dev && info.st_ino == opened.st_ino) {
                // The link's text serves only the message; when it cannot be read, the descriptor
                // number stands in.
                std::error_code ec;
                const fs::path target = fs::read_symlink("/proc/self/fd/" + std::string(entry->d_name), ec);
                clash = describe(output) + " is the same file as one the game has open (" +
                        quotedPath(ec ? std::string(entry->d_name) : target.string()) + ")" + kTail;
                // Leaves the loop instead of returning, so that the directory stream is closed
                // first.
                break;
            }
        }
        ::closedir(fds);
        if (!clash.empty()) return clash;
    }
    for (const RunFile& input : inputs) {
        if (input.folder) {
            // Scanned afresh, so files that came into the folder since an earlier scan are
            // compared too.
            const Folder folder = scanFolder(input.path);
            for (const auto& [device, inode] : folder.files)
                if (device == opened.st_dev && inode == opened.st_ino)
                    return describe(output) + " is a file of " + describe(input) + kTail;
            continue;
        }
        struct stat info {};
        // `stat` follows links, so an input given as a link is compared by the file it leads to.
        if (::stat(input.path.c_str(), &info) == 0 && info.st_dev == opened.st_dev && info.st_ino == opened.st_ino)
            return describe(output) + " is the same file as " + describe(input) + kTail;
    }
    return {};
}

}  // namespace host
