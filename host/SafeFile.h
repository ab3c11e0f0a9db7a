#pragma once
// Replacing a small file as a whole, safely: readers see the old file or the new one, never half
// of either, and a link planted where the temporary goes is never followed.

#include <string>
#include <string_view>

namespace host {

// Writes `bytes` to a new temporary file in `path`'s folder (created exclusively by mkstemp, so
// no existing file or link is opened), syncs it, renames it over `path` and syncs the folder.
// The file keeps the permissions of the one it replaces (0644 for a new one). A link at `path`
// itself is replaced, not followed. False with a reason naming the file; `path` is then as it
// was and no temporary is left behind.
bool replaceFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace host
