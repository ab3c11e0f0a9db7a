#pragma once
// The trace file: the engine's TraceSink that writes one JSON object a line,
//   {"t":<game seconds>,"f":<frame>,"kind":"<kind>",<the event's fields>}
// and flushes every line, so a crash loses nothing that was traced before it. Any thread may
// record; each line is written whole.
//
// The runner moves the clock (`setClock`) as frames run; every event carries the clock at the
// moment it was recorded. `t` and `f` are written in their shortest exact form, so the same
// run traces byte for byte alike.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/Trace.h"

namespace host {

class TraceFile : public engine::TraceSink {
public:
    TraceFile() = default;
    ~TraceFile() override;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Opens `path` for writing as a new file (SafeFile.h: openOutputFile; what was there is
    // left as it was), or standard output for "-". False with "cannot open 'FILE' for writing:
    // reason" when it cannot, or with what `check` said of the open file (nothing is then
    // left at `path` but what was there).
    bool open(const std::string& path, std::string& error, const std::function<std::string(int fd)>& check = {});
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // True once a line could not be written since `open` (said once on stderr).
    bool hasFailed() const { return writeFailed_; }

    // `frame`: frames run so far; `seconds`: game time since launch.
    void setClock(std::uint64_t frame, double seconds);
    std::uint64_t frame() const { return frame_; }
    double seconds() const { return seconds_; }

    void record(std::string_view kind, const std::string& fields) override;

private:
    void closeLocked();
    void fail(int error, const char* what);
    std::mutex mutex_;  // records may come from any thread
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    bool writeFailed_ = false;
    std::string path_;
    std::uint64_t frame_ = 0;
    double seconds_ = 0;
    std::string line_;  // reused between records
};

}  // namespace host
