#pragma once
// Outputs that would overwrite inputs. A run writes its outputs (the trace, screenshots, a
// recording) and reads its inputs (the store, the script, the assets, the activity jar); an
// output that is one of those files, or another output, would destroy it. `findOutputClash`
// is asked before anything is opened or written, and a clash stops the run (exit status 2).
//
// Two names are the same file when both exist and have the same device and inode (a hard
// link, another spelling of the path), or when they are the same path once every symbolic
// link on the way, a dangling one at the end included, is followed (so an output that is a
// link to a store not yet created is caught too).

#include <string>
#include <vector>

namespace host {

struct RunFile {
    std::string what;     // as the message names it: "--store", "screenshot on line 4"
    std::string path;
    bool folder = false;  // an input folder: every file that exists in it is an input
};

// Empty when every output is safe to write; else the message, e.g.
//   "--trace 'p.db' is the same file as --store 'p.db'; nothing was opened or written"
std::string findOutputClash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs);

}  // namespace host
