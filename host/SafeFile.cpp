/*
 * Puts new contents in place through a temporary in the same folder, so the final rename does not
 * cross filesystems. The order matters: permissions, data, sync and close all come before the
 * rename, so the name never points at unfinished data. Once the temporary exists, each failure up
 * to the rename unlinks it and returns false through `fail`.
 */
#include "host/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {
namespace {

// "a/b.conf" gives "a", "/b.conf" gives "/" and a bare "b.conf" gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool fail(std::string& error, const std::string& what, const std::string& file, int code) {
    error = what;
    error += " '";
    error += file;
    error += "': ";
    error += std::strerror(code);
    return false;
}

}  // namespace

bool replaceFile(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string folder = folderOf(path);
    std::string pattern = path;
    pattern += ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, "cannot create a temporary file in", folder, errno);
    const std::string temp(name.data());

    auto abandon = [&](const std::string& what, const std::string& file) {
        // errno is saved first, since close and unlink can change it.
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, what, file, code);
    };

    struct stat old {};
    // stat follows a link, so a link at `path` passes on its target's permissions.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return abandon("cannot set the permissions of", temp);

    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // A write may take fewer bytes than asked, so the loop resumes after the `n` bytes taken.
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write", temp);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("cannot sync", temp);
    // This does not go through `abandon`, which would close the descriptor a second time.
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
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace host
