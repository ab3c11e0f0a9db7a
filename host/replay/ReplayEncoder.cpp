// Frames of input as script lines. What it writes, and why that replays exactly, is in
// Recorder.h.

#include "host/replay/ReplayEncoder.h"

#include <algorithm>
#include <charconv>

namespace host {
namespace {

using engine::InputEvent;
using engine::TouchPhase;
using Kind = engine::InputEvent::Kind;

// Without a precision, to_chars writes the shortest text that parses back to exactly this value,
// whatever the locale. 64 characters leave ample room for that, so only the end pointer is used.
void appendNumber(std::string& out, double value) {
    char text[64];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Floats need their own overload: 0.1f comes out as 0.1 here, but widened to double it would be
// written as 0.10000000149011612.
void appendNumber(std::string& out, float value) {
    char text[64];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

// Text lags one frame behind, because whether a touch was a tap shows only in the next frame's
// input. The first call therefore just stores its frame.
void ReplayEncoder::addFrame(std::vector<InputEvent> input, float seconds, bool accelerometerOn, std::string& out) {
    if (held_) writeFrame(*held_, &input, true, out);
    held_ = Frame{std::move(input), seconds, accelerometerOn};
}

// `pending` is used twice: to recognise taps begun in the held frame, then as a last frame without
// a step. With no frame after it, a touch beginning there is not matched as a tap.
void ReplayEncoder::finish(const std::vector<InputEvent>& pending, std::string& out) {
    if (held_) writeFrame(*held_, &pending, true, out);
    held_.reset();
    writeFrame(Frame{pending, 0, false}, nullptr, false, out);
}

void ReplayEncoder::point(const char* verb, engine::Vec2 view, std::string& out) {
    const double x = view.x;
    // View y grows downwards and script y upwards: with a height of 768, view y 100 is written as
    // 668.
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
            // Dropping the id first means any later event of that touch disqualifies it: one that
            // began and then moved is no tap.
            std::erase_if(began, [&](const auto& b) { return b.first == e.id; });
            if (e.phase == TouchPhase::Began) began.emplace_back(e.id, e.view);
        }
        // `from` only advances, so ends must follow the order of the begins. If 1 and 2 began and
        // the next frame ends 2, then 1, the end of 2 matches and sets `from` to 2; the end of 1
        // finds nothing, and only 2 is a tap.
        std::size_t from = 0;
        for (const InputEvent& e : *next) {
            if (e.kind != Kind::Touch) continue;
            if (e.phase != TouchPhase::Ended) break;
            // The point must match as well as the id, since a tap line holds a single position for
            // both begin and end.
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
                            // The tap line already covers the end, so the id is remembered for the
                            // next frame, where that end is swallowed.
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
                        // Moves of a skipped touch match no held id and leave no line.
                        if (down_ == e.id) point("move", e.view, out);
                        break;
                    case TouchPhase::Ended:
                        // Erasing also frees the id, so a later touch may use it again.
                        if (taps_.erase(e.id) || skipped_.erase(e.id)) break;
                        if (down_ == e.id) {
                            point("up", e.view, out);
                            down_.reset();
                        }
                        break;
                    case TouchPhase::Cancelled:
                        if (taps_.erase(e.id) || skipped_.erase(e.id)) break;
                        if (down_ == e.id) {
                            // The line below spells the number out as text; this stops the build
                            // if the constant changes without it.
                            static_assert(kCancelPoint == -100000);
                            out += "up -100000 -100000  # cancelled\n";
                            down_.reset();
                        }
                        break;
                }
                break;
            // The last reading of the frame wins, and it is written after the other input, just
            // before the step.
            case Kind::Acceleration: reading = &e; break;
            case Kind::Background: out += "background\n"; break;
            case Kind::Foreground: out += "foreground\n"; break;
            case Kind::Dismiss: out += "dismiss\n"; break;
        }
    }
    if (!withStep) return;
    if (reading) {
        // The run loop queues the script's tilt again each frame, so an unchanged reading needs no
        // line.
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
        // The accelerometer was on but gave no reading, so the repeated tilt has to stop. With it
        // off the loop queues nothing, and the tilt can stay set.
        out += "tilt off\n";
        tiltOn_ = false;
    }
    // The step comes last because it runs the frame with the input lines above it.
    out += "step ";
    appendNumber(out, frame.seconds);
    out += '\n';
}

}  // namespace host
