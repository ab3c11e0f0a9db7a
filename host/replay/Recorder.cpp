// The session recorder. What it writes, and why that replays exactly, is in Recorder.h.

#include "host/replay/Recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"
#include "host/common/Quote.h"
#include "host/common/SafeFile.h"

namespace host {

using engine::InputEvent;

// Collects input events from the engine's observer and, at each frame, hands them to the encoder,
// which appends script text to text_. writeOut copies the header and that text to the optional
// file. Call openFile before start, so that the header is written at once, and finish at the end
// to learn whether the file is complete.
Recorder::Recorder(double windowHeight) : encoder_(windowHeight) {}

// The observer holds `this`, so it must be detached before the object goes.
Recorder::~Recorder() {
    stop();
    if (file_) std::fclose(file_);
}

bool Recorder::openFile(const std::string& path, std::string& error, const std::function<std::string(int fd)>& check) {
    std::FILE* file = openOutputStream(path, error, check);
    if (!file) return false;
    file_ = file;
    path_ = path;
    written_ = 0;
    return true;
}

void Recorder::start(std::string header) {
    header_ = std::move(header);
    writeOut(true);
    engine::setInputObserver([this](const engine::InputEvent& event) { input(event); });
    observing_ = true;
}

void Recorder::stop() {
    if (!observing_) return;
    engine::setInputObserver({});
    observing_ = false;
}

void Recorder::frame(float seconds, bool accelerometerOn) {
    std::vector<InputEvent> input;
    // Swapping leaves pending_ empty for the next frame's input.
    input.swap(pending_);
    encoder_.addFrame(std::move(input), seconds, accelerometerOn, text_);
    if (encoder_.inexactInputs() > 0 && !warnedInexact_) {
        warnedInexact_ = true;
        engine::logLine("window: this session had input a replay cannot hold exactly (a second touch held at once)");
    }
    writeOut(false);
}

std::string Recorder::snapshot() const {
    std::string out = header_ + text_;
    // Finishing a copy closes the held-back frame in the snapshot only; the recording goes on
    // undisturbed.
    ReplayEncoder rest = encoder_;
    rest.finish(pending_, out);
    return out;
}

bool Recorder::finish() {
    stop();
    encoder_.finish(pending_, text_);
    pending_.clear();
    writeOut(true);
    // The file is closed even after an earlier failure, but that failure is not reported twice.
    // Closing can itself fail on buffered data.
    if (file_ && std::fclose(file_) != 0 && !failed_) {
        failed_ = true;
        std::fprintf(stderr, "pelagor: --record: cannot write to %s: %s\n", quotedPath(path_).c_str(), std::strerror(errno));
    }
    file_ = nullptr;
    return !failed_;
}

// The header, then the text as it grows; flushed when forced or kFlushSeconds after the last.
void Recorder::writeOut(bool force) {
    if (!file_ || failed_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && std::chrono::duration<double>(now - lastFlush_).count() < kFlushSeconds) return;
    auto put = [&](const std::string& part, std::size_t from) {
        if (from >= part.size()) return true;
        return std::fwrite(part.data() + from, 1, part.size() - from, file_) == part.size() - from;
    };
    const std::size_t headerSize = header_.size();
    bool ok = true;
    if (written_ < headerSize) ok = put(header_, written_);
    // written_ counts across header and text together: with a 100-byte header and written_ at 140,
    // the text continues from byte 40.
    if (ok) ok = put(text_, written_ > headerSize ? written_ - headerSize : 0);
    ok = ok && std::fflush(file_) == 0;
    if (!ok) {
        failed_ = true;
        std::fprintf(stderr, "pelagor: --record: cannot write to %s: %s\n", quotedPath(path_).c_str(), std::strerror(errno));
        return;
    }
    // Moves on only after a successful flush; a failure sets failed_, which stops all later
    // writing.
    written_ = headerSize + text_.size();
    lastFlush_ = now;
}

}  // namespace host
