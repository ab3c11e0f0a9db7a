#pragma once
// Outputs that would overwrite inputs. A run writes its outputs (the trace, screenshots, a
// recording) and reads its inputs (the store, the player's other files, the script, the
// assets, the activity jar); an output that is one of those files, or another output, would
// destroy it. `findOutputClash` is asked before anything is opened or written, and a clash
// stops the run (exit status 2); `checkOpenedOutput` asks again of the file once it is open.
//
// Two names are the same file when both exist and have the same device and inode (a hard
// link, another spelling of the path, a bind mount), when they are the same path once every
// symbolic link on the way, a dangling one at the end included, is followed (so an output
// that is a link to a store not yet created is caught too), or when neither exists yet and
// both name the same entry of the same folder (device and inode of the folder: a folder
// reached through a bind mount). A file is in an input folder when its path is under the
// folder's, or when it is one of the folder's files by device and inode (a hard link kept
// elsewhere).
//
// Refused as outputs whatever the inputs: a name under /proc, /dev or /sys, or one that gets
// there through a link on the way (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/PID/cwd/...,
// /proc/self/root/...), a folder on a proc or sys file system mounted elsewhere, and anything
// that exists and is not a regular file (a folder, a FIFO, a socket, a device node).

#include <string>
#include <vector>

namespace host {

struct RunFile {
    std::string what;  // as the message names it: "--store", "screenshot on line 4"
    std::string path;
    bool folder = false;  // an input folder: every file that exists in it is an input
};

// Empty when every output is safe to write; else the message, e.g.
//   "--trace 'p.db' is the same file as --store 'p.db'; nothing was opened or written"
std::string findOutputClash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs);

// Empty when the output open as `fd` is a regular file that is none of the files the process
// has open (other than `fd`) and none of `inputs`; else the message.
std::string checkOpenedOutput(int fd, const RunFile& output, const std::vector<RunFile>& inputs);

}  // namespace host
