#pragma once
// The headless platform: no window, no audio device, no real time. Every frame is exactly
// 1/60 s and the loop runs as fast as the machine does; input comes from the script.
// Here: the clock, and the image decoder and font backend of platform/sdl, so sprite and label
// sizes are those of the real files. Not here: drawing — nothing is drawn unless a screenshot
// is asked for, and then the runner switches on the offscreen renderer (OffscreenRenderer.h); sound —
// the audio engine traces what it plays, and the null backend plays nothing.

#include "host/run/HostPlatform.h"

namespace host {

class HeadlessPlatform : public HostPlatform {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    bool open(const HostOptions& options, std::string& error) override;
    bool pumpEvents() override { return true; }
    float nextFrameDelta() override { return kFrameSeconds; }
    void endFrame() override {}
    bool isHeadless() const override { return true; }
    void close() override {}
    // Off, so a headless run never reaches a server, unless the caller opts in through the
    // environment (tests): PELAGOR_BOARD_SERVER=http://HOST:PORT and PELAGOR_BOARD_NAME=NAME.
    BoardSettings boardSettings() const override;
};

}  // namespace host
