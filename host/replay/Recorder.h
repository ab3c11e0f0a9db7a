#pragma once
// The session recorder: what a window session got from the platform, kept as a script that
// replays it headless (`pelagor --replay FILE`) to the same trace.
//
// A recording is a plain script (Script.h):
//   # pelagor 1.0.0 --window 1024x768 --seed 42        the header (ReplayHeader.h)
//   set CCC_Level 3                                    the progress the session started from
//   ...                                                (every saved key that was not 0)
//   tap 578 135                                        the input of frame 1, as it arrived
//   step 0.016666668                                   frame 1 and its measured length
//   step 0.016701                                      frame 2, no input
//   ...
// What a frame's input becomes (the input reaches the recorder through the engine's input
// observer, engine/InputObserver.h, so keys, pads, the mouse, fingers, the autoplayer and a
// script are recorded alike):
//   - a touch that begins in one frame and ends at the same point at the head of the next
//     frame's touches (a key or pad press, a quick click): `tap X Y`, which the runner replays
//     the same way;
//   - any other touch: `down X Y`, `move X Y` ..., `up X Y`, in the frames they came. A
//     cancelled touch (focus lost while held) becomes `up` far outside the window
//     (kCancelPoint): the menus then let it go without activating, exactly as on a cancel,
//     and no screen does anything else on either;
//   - readings: `tilt AX AY` when the frame's reading differs from the last one written,
//     `tilt off` when a frame has none while the accelerometer is on. Only the last reading of
//     a frame is kept: the hunt's handler takes the latest reading of a frame, and readings
//     commute with the touches of the same frame (they only set the aim point that the next
//     aiming step reads);
//   - `background`, `foreground`, `dismiss` where they came among the frame's input.
// Points are in the script's coordinates (window pixels of the director's size, origin
// bottom left); every number is written in its shortest exact form, so the replay's floats
// are the session's bit for bit.
//
// The script holds one touch down at a time (plus taps). The desktop window never holds two
// (SdlInput: a second finger or the mouse while another touch is held is a tap), but input
// from elsewhere might: a second held touch is then written as a tap at its start, the rest
// of it is left out, and the recording notes it in a comment (`# inexact: ...`) and counts it
// (inexactInputs()).
//
// Memory: the finished text of every frame so far (about 20 bytes a frame with no input). The
// last frame is held back until the next one has run, to see whether its touches were taps.
// With a file (--record) the text is appended as it is made and flushed at least every
// kFlushSeconds of wall time, so a session that crashes leaves its replay up to then.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputObserver.h"
#include "host/replay/ReplayEncoder.h"

namespace host {

class Recorder {
public:
    static constexpr double kFlushSeconds = 0.5;

    // `windowHeight`: the director's, in pixels (points are written with the origin at the bottom).
    explicit Recorder(double windowHeight);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Streams the recording to `path` as well (a new file made now, SafeFile.h:
    // openOutputFile; written from start()). False with "cannot open 'FILE' for writing:
    // reason", or with what `check` said of the open file.
    bool openFile(const std::string& path, std::string& error, const std::function<std::string(int fd)>& check = {});
    // `header`: the lines before the frames (ReplayHeader.h: replayHeader). Becomes the engine's input
    // observer until stop() or destruction.
    void start(std::string header);
    void stop();

    // Input as it arrives (the observer calls this).
    void input(const engine::InputEvent& event) { pending_.push_back(event); }
    // Right before the director's frame: the input since the last frame belongs to this one.
    void frame(float seconds, bool accelerometerOn);
    // The whole recording so far, as a script (F9).
    std::string snapshot() const;
    // Writes the rest to the file and closes it. True unless a write failed (said once on
    // stderr) — the recording on disk is then incomplete.
    bool finish();

    int inexactInputs() const { return encoder_.inexactInputs(); }

private:
    void writeOut(bool force);

    std::string header_;
    std::string text_;  // every finished frame
    ReplayEncoder encoder_;
    std::vector<engine::InputEvent> pending_;
    bool observing_ = false;
    bool warnedInexact_ = false;

    std::FILE* file_ = nullptr;
    std::string path_;
    std::size_t written_ = 0;  // of header_ + text_
    bool failed_ = false;
    std::chrono::steady_clock::time_point lastFlush_;
};

}  // namespace host
