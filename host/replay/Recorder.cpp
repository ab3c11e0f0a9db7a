// The session recorder. What it writes, and why that replays exactly, is in Recorder.h.

#include "host/replay/Recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/Log.h"
#include "host/common/Quote.h"
#include "host/common/SafeFile.h"

namespace host {
namespace {

using engine::InputEvent;
using engine::TouchPhase;
using Kind = engine::InputEvent::Kind;

void appendNumber(std::string& out, double value) {
    char text[64];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void appendNumber(std::string& out, float value) {
    char text[64];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

// ---- Encoder ----------------------------------------------------------------------------------

void ReplayEncoder::addFrame(std::vector<InputEvent> input, float seconds, bool accelerometerOn, std::string& out) {
    if (held_) writeFrame(*held_, &input, true, out);
    held_ = Frame{std::move(input), seconds, accelerometerOn};
}

void ReplayEncoder::finish(const std::vector<InputEvent>& pending, std::string& out) {
    if (held_) writeFrame(*held_, &pending, true, out);
    held_.reset();
    writeFrame(Frame{pending, 0, false}, nullptr, false, out);
}

void ReplayEncoder::point(const char* verb, engine::Vec2 view, std::string& out) {
    const double x = view.x;
    const double y = height_ - static_cast<double>(view.y);
    // The runner turns y back with the same subtraction; only a point a hair's breadth from
    // an edge could fail to come back to the same float.
    if (static_cast<float>(height_ - y) != view.y) ++inexact_;
    out += verb;
    out += ' ';
    appendNumber(out, x);
    out += ' ';
    appendNumber(out, y);
    out += '\n';
}

void ReplayEncoder::writeFrame(const Frame& frame, const std::vector<InputEvent>* next, bool withStep, std::string& out) {
    // Taps: touches that began here and whose end heads the next frame's touches, in the order
    // they began (the runner queues a tap's end before anything else of the next frame).
    std::set<int> taps;
    if (next) {
        std::vector<std::pair<int, engine::Vec2>> began;  // touches whose last event here is the begin
        for (const InputEvent& e : frame.input) {
            if (e.kind != Kind::Touch) continue;
            std::erase_if(began, [&](const auto& b) { return b.first == e.id; });
            if (e.phase == TouchPhase::Began) began.emplace_back(e.id, e.view);
        }
        std::size_t from = 0;
        for (const InputEvent& e : *next) {
            if (e.kind != Kind::Touch) continue;
            if (e.phase != TouchPhase::Ended) break;
            std::size_t i = from;
            while (i < began.size() && !(began[i].first == e.id && began[i].second == e.view)) ++i;
            if (i == began.size()) break;
            taps.insert(e.id);
            from = i + 1;
        }
    }

    const InputEvent* reading = nullptr;
    for (const InputEvent& e : frame.input) {
        switch (e.kind) {
            case Kind::Touch:
                switch (e.phase) {
                    case TouchPhase::Began:
                        if (taps.count(e.id)) {
                            point("tap", e.view, out);
                            taps_.insert(e.id);
                        } else if (!down_) {
                            point("down", e.view, out);
                            down_ = e.id;
                        } else {
                            out += "# inexact: a second touch held at once; kept as a tap at its start\n";
                            point("tap", e.view, out);
                            skipped_.insert(e.id);
                            ++inexact_;
                        }
                        break;
                    case TouchPhase::Moved:
                        if (down_ == e.id) point("move", e.view, out);
                        break;
                    case TouchPhase::Ended:
                        if (taps_.erase(e.id) || skipped_.erase(e.id)) break;
                        if (down_ == e.id) {
                            point("up", e.view, out);
                            down_.reset();
                        }
                        break;
                    case TouchPhase::Cancelled:
                        if (taps_.erase(e.id) || skipped_.erase(e.id)) break;
                        if (down_ == e.id) {
                            static_assert(kCancelPoint == -100000);
                            out += "up -100000 -100000  # cancelled\n";
                            down_.reset();
                        }
                        break;
                }
                break;
            case Kind::Acceleration: reading = &e; break;
            case Kind::Background: out += "background\n"; break;
            case Kind::Foreground: out += "foreground\n"; break;
            case Kind::Dismiss: out += "dismiss\n"; break;
        }
    }
    if (!withStep) return;
    if (reading) {
        if (!tiltOn_ || reading->x != tiltX_ || reading->y != tiltY_) {
            out += "tilt ";
            appendNumber(out, reading->x);
            out += ' ';
            appendNumber(out, reading->y);
            out += '\n';
            tiltOn_ = true;
            tiltX_ = reading->x;
            tiltY_ = reading->y;
        }
    } else if (tiltOn_ && frame.accelerometerOn) {
        out += "tilt off\n";
        tiltOn_ = false;
    }
    out += "step ";
    appendNumber(out, frame.seconds);
    out += '\n';
}

// ---- Recorder ---------------------------------------------------------------------------------

Recorder::Recorder(double windowHeight) : encoder_(windowHeight) {}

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
    ReplayEncoder rest = encoder_;
    rest.finish(pending_, out);
    return out;
}

bool Recorder::finish() {
    stop();
    encoder_.finish(pending_, text_);
    pending_.clear();
    writeOut(true);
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
    if (ok) ok = put(text_, written_ > headerSize ? written_ - headerSize : 0);
    ok = ok && std::fflush(file_) == 0;
    if (!ok) {
        failed_ = true;
        std::fprintf(stderr, "pelagor: --record: cannot write to %s: %s\n", quotedPath(path_).c_str(), std::strerror(errno));
        return;
    }
    written_ = headerSize + text_.size();
    lastFlush_ = now;
}

}  // namespace host
