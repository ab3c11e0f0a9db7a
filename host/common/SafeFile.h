#pragma once
// Writing outputs safely. An output is always a file made new for it: it is created where
// nothing is (O_CREAT | O_EXCL | O_NOFOLLOW), or made beside the name and renamed over what
// is there, so no existing file is ever written through, truncated or followed as a link.
// Readers see the old file or the new one, never half of either.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace host {

// Writes `bytes` to a new temporary file in `path`'s folder (created exclusively by mkstemp, so
// no existing file or link is opened), syncs it, renames it over `path` and syncs the folder.
// The file keeps the permissions of the one it replaces (0644 for a new one). A link at `path`
// itself is replaced, not followed. False with a reason naming the file; `path` is then as it
// was and no temporary is left behind.
bool replaceFile(const std::string& path, std::string_view bytes, std::string& error);

// An output that is written as it goes (a trace, a recording): a new file at `path` when
// nothing is there, else a new file put in place of the file or link that is there (its
// permissions kept), before anything is written. The descriptor (close-on-exec), or -1 with
// a reason naming the file.
int openOutputFile(const std::string& path, std::string& error);

// The same as a stream, once `check` (given the descriptor; empty: fine, else the refusal)
// has passed it; a refused file is removed again. nullptr with the reason in `error`.
std::FILE* openOutputStream(const std::string& path, std::string& error, const std::function<std::string(int fd)>& check);

// A file that something else writes by name (a screenshot): `write` gets a name in a folder
// made just for it beside `path` (mode 0700, so nothing can be planted there), then the file
// is opened without following links, checked by `check` (empty: fine; else the refusal),
// synced and renamed to `path`, replacing what is there only when `replace` is set. False
// with the reason in `error` (and `refused` set when `check` or a file already at `path`
// refused it); nothing is left behind but `path` itself.
// Empty when the file open as `fd` ends as a whole PNG does (its IEND chunk); else why not. A
// picture writer that loses the end of its file to a full disk does not always say so.
std::string checkWholePng(int fd, const std::string& path);

struct PlacedWrite {
    std::string error;
    bool refused = false;
};
bool writeFileInPlace(const std::string& path, bool replace, const std::function<bool(const std::string&, std::string&)>& write,
                      const std::function<std::string(int fd)>& check, PlacedWrite& result);

}  // namespace host
