#pragma once
// The recorder's encoder: frames of input in, script lines out. The lines it writes, and why
// they replay to the same trace, are in Recorder.h.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/InputObserver.h"

namespace host {

// Where a cancelled touch is lifted, in script coordinates: far outside any window.
inline constexpr double kCancelPoint = -100000;

// Turns frames of input into script lines. A value type: copying it and finishing the copy
// gives the text of the session so far without disturbing the original.
class ReplayEncoder {
public:
    explicit ReplayEncoder(double windowHeight) : height_(windowHeight) {}

    // One frame that ran: its input (in the order it arrived), its length, and whether the
    // device accelerometer was on when it ran. Appends the text of the frame before it.
    void addFrame(std::vector<engine::InputEvent> input, float seconds, bool accelerometerOn, std::string& out);
    // Ends the text: the held-back frame, then `pending` — input that came after the last
    // frame (it replays, and nothing runs after it).
    void finish(const std::vector<engine::InputEvent>& pending, std::string& out);
    int inexactInputs() const { return inexact_; }

private:
    struct Frame {
        std::vector<engine::InputEvent> input;
        float seconds = 0;
        bool accelerometerOn = false;
    };
    // `next`: the input of the frame after `frame` (null when none ran).
    void writeFrame(const Frame& frame, const std::vector<engine::InputEvent>* next, bool withStep, std::string& out);
    void point(const char* verb, engine::Vec2 view, std::string& out);

    double height_;
    std::optional<Frame> held_;
    std::optional<int> down_;  // the touch the script holds down
    std::set<int> taps_;       // written as taps; their end is in the next frame
    std::set<int> skipped_;    // left out (inexact)
    bool tiltOn_ = false;
    double tiltX_ = 0, tiltY_ = 0;
    int inexact_ = 0;
};

}  // namespace host
