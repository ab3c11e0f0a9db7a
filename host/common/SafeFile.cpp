/*
 * Writes outputs to new files and moves them into place by rename, so what was at the name is not
 * written into. `replaceFile` takes finished bytes, `openOutputFile` and `openOutputStream` hand
 * out a file to be written over time, and `writeFileInPlace` lets a callback write by name.
 * Temporaries are made in the target's own folder because a rename cannot cross file systems.
 * Failures come back as a reason, with `errno` saved before any clean-up can change it.
 */
#include "host/common/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/common/Quote.h"

namespace host {
namespace {

// "." for a bare name stands for the working folder, so the result can be opened as it is.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Takes the error code as a value, so a caller can save it before cleaning up. It returns false so
// that callers can return its result directly.
bool fail(std::string& error, const std::string& what, const std::string& file, int code) {
    error = what + " " + quotedPath(file) + ": " + std::strerror(code);
    return false;
}

// Failures are ignored: by the time this is called the file is already in place.
void syncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// rename(2) that fails with EEXIST when `to` exists (a dangling link included).
int renameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // Only these two errors lead to the fallback. Others, EEXIST among them, go back to the caller
    // with `errno` intact.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a hard link cannot be made over anything either.
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

}  // namespace

bool replaceFile(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string folder = folderOf(path);
    std::string pattern = path;
    pattern += ".XXXXXX";
    // `mkostemp` writes the chosen letters over the X's, so it needs a writable buffer with its
    // own terminator.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, "cannot create a temporary file in", folder, errno);
    const std::string temp(name.data());

    // For failures while `fd` is still open. `errno` is read first, since closing and unlinking
    // may change it.
    auto abandon = [&](const std::string& what, const std::string& file) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, what, file, code);
    };

    struct stat old {};
    // The mask drops the file type and keeps the permission bits. `mkostemp` creates the file for
    // its owner alone, so the mode has to be set explicitly.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return abandon("cannot set the permissions of", temp);

    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // One call may take only part of the data: if 4 of 10 bytes are taken, the next round starts
    // at the fifth with 6 left. An interrupted call is simply repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write", temp);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Has to come before the rename; otherwise a crash could leave the new name on a file whose
    // bytes never reached the disk.
    if (::fsync(fd) != 0) return abandon("cannot sync", temp);
    // `abandon` is not used here, as it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(error, "cannot write", temp, code);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(error, "cannot replace", path, code);
    }
    // The rename itself is durable once the folder is synced.
    syncFolder(folder);
    return true;
}

std::string checkWholePng(int fd, const std::string& path) {
    static constexpr unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    struct stat info {};
    unsigned char tail[sizeof kEnd] = {};
    // The size must be at least 20, the 8 plus the 12 bytes of `kEnd`, which also keeps the read
    // offset from going negative. `pread` leaves the descriptor's position alone.
    if (::fstat(fd, &info) != 0 || info.st_size < 8 + static_cast<off_t>(sizeof kEnd) ||
        ::pread(fd, tail, sizeof tail, info.st_size - static_cast<off_t>(sizeof tail)) != static_cast<ssize_t>(sizeof tail) ||
        std::memcmp(tail, kEnd, sizeof kEnd) != 0)
        return "cannot write " + quotedPath(path) + ": the picture was cut short (" + std::to_string(info.st_size) +
               " bytes written; is the disk full?)";
    return {};
}

int openOutputFile(const std::string& path, std::string& error) {
    // O_EXCL makes this fail on anything already at the name, even a dangling link, so success
    // means the file is new.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
        error = "cannot open " + quotedPath(path) + " for writing: " + std::strerror(errno);
        return -1;
    }
    // Something is there: a new file takes its place, and the old one is left as it was.
    struct stat old {};
    // `lstat` looks at a link itself; a link is replaced like a file, whatever it points to.
    if (::lstat(path.c_str(), &old) != 0) {
        fail(error, "cannot open", path, errno);
        return -1;
    }
    if (!S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
        error = "cannot open " + quotedPath(path) + " for writing: it is there and it is not a file";
        return -1;
    }
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int temp = ::mkostemp(name.data(), O_CLOEXEC);
    if (temp < 0) {
        fail(error, "cannot create a file in the folder of", path, errno);
        return -1;
    }
    // The mask can be read only by setting it, so the next line puts it straight back.
    const mode_t umaskNow = ::umask(0);
    ::umask(umaskNow);
    // A replaced link gets what a plain new file would: with a mask of 022, 0666 becomes 0644.
    const mode_t mode = S_ISREG(old.st_mode) ? (old.st_mode & 07777) : (0666 & ~umaskNow);
    if (::fchmod(temp, mode) != 0 || ::rename(name.data(), path.c_str()) != 0) {
        const int code = errno;
        ::close(temp);
        ::unlink(name.data());
        fail(error, "cannot replace", path, code);
        return -1;
    }
    // The descriptor follows the file through the rename, so what is written to it lands in the
    // file now at `path`.
    return temp;
}

std::FILE* openOutputStream(const std::string& path, std::string& error, const std::function<std::string(int fd)>& check) {
    const int fd = openOutputFile(path, error);
    if (fd < 0) return nullptr;
    // An empty `check` counts as passed. On a refusal `path` names the file just made, and that is
    // the one removed.
    if (std::string refusal = check ? check(fd) : std::string(); !refusal.empty()) {
        ::close(fd);
        ::unlink(path.c_str());
        error = refusal;
        return nullptr;
    }
    // On success the stream owns the descriptor and closes it; on failure it is still ours to
    // close.
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        error = "cannot open " + quotedPath(path) + " for writing: " + std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool writeFileInPlace(const std::string& path, bool replace, const std::function<bool(const std::string&, std::string&)>& write,
                      const std::function<std::string(int fd)>& check, PlacedWrite& result) {
    result = PlacedWrite{};
    const std::string folder = folderOf(path);
    // "shots/a.png" gives "shots/.pelagor-XXXXXX"; for a file in "/" the folder is dropped so that
    // the slash is not doubled.
    std::string pattern = (folder == "/" ? std::string() : folder) + "/.pelagor-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return fail(result.error, "cannot make a folder in", folder, errno);
    const std::string privateDir(name.data());
    const std::string temp = privateDir + "/file";
    // The file goes first because `rmdir` removes only an empty folder. The unlink may find
    // nothing when `write` made no file.
    auto cleanUp = [&] {
        ::unlink(temp.c_str());
        ::rmdir(privateDir.c_str());
    };
    if (!write(temp, result.error)) {
        cleanUp();
        return false;
    }
    // Opened after `write` is done, so the check and the sync see the finished file.
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        fail(result.error, "cannot open", temp, errno);
        cleanUp();
        return false;
    }
    if (std::string refusal = check ? check(fd) : std::string(); !refusal.empty()) {
        ::close(fd);
        cleanUp();
        result.error = refusal;
        result.refused = true;
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    // Saved here because the close that follows may overwrite it.
    const int syncErrno = errno;
    ::close(fd);
    if (!synced) {
        fail(result.error, "cannot write", path, syncErrno);
        cleanUp();
        return false;
    }
    // Without `replace`, the test for an existing file and the placing are one step, so a file
    // that appears at the last moment is not overwritten.
    const int placed = replace ? ::rename(temp.c_str(), path.c_str()) : renameNoReplace(temp.c_str(), path.c_str());
    if (placed != 0) {
        const int code = errno;
        cleanUp();
        if (code == EEXIST) {
            result.error = quotedPath(path) + " is already there (a file or a link); it was left as it was";
            result.refused = true;
        } else {
            fail(result.error, "cannot write", path, code);
        }
        return false;
    }
    ::rmdir(privateDir.c_str());
    // Comes after the `rmdir`, so one sync covers both the new name and the removal of the private
    // folder.
    syncFolder(folder);
    return true;
}

}  // namespace host
