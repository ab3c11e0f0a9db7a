#pragma once
// One run of the game (runGame, Runner.h), inside host/run/ only. Its parts, one file each:
//   Runner.cpp       start-up, in the order Runner.h gives
//   RunFiles.cpp     what the run reads and writes: the outputs' check, a replay's shots
//                    folder, the online board's session
//   ScriptDriver.cpp the script's commands: waits, steps, input, tilt, screenshots
//   FrameLoop.cpp    the frame loop, the store's reports, and the end of the run
// The state dump is StateDump.h, the headless render gate headless/OffscreenRenderer.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Geometry.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Store.h"
#include "host/common/OutputCheck.h"
#include "host/common/TraceFile.h"
#include "host/headless/OffscreenRenderer.h"
#include "host/java/JavaStart.h"
#include "host/java/OnlineBoard.h"
#include "host/replay/Recorder.h"
#include "host/run/Autoplay.h"
#include "host/run/HostPlatform.h"
#include "host/run/Options.h"
#include "host/run/Runner.h"
#include "host/run/Script.h"

namespace host {

class Run {
public:
    Run(const HostOptions& options, HostPlatform& platform, const RunSetup& setup)
        : options_(options), platform_(platform), setup_(setup), headless_(platform.isHeadless()) {}

    int start();
    void loop();
    // Writes and closes what the run keeps, and (unless the process leaves at once) puts the
    // engine back as a fresh process has it. The run's exit status.
    int finish(int started);

private:
    // Said to the log, and to stderr too when the log does not go there already.
    void warn(const std::string& message) {
        engine::logLine("%s", message.c_str());
        if (!stderrLog_) std::fprintf(stderr, "pelagor: %s\n", message.c_str());
    }
    std::vector<RunFile> runInputs(const std::string& storePath, const std::string& assetDir,
                                   const std::string& classpath) const;
    std::vector<RunFile> runOutputs() const;
    std::string checkShots() const;
    bool makeShotsFolder(std::string& error);
    void refuse(const std::string& message);
    void runCommand(const ScriptCommand& cmd);
    bool waiting() const;
    bool screenshotDueAfterThisFrame() const;
    void prefetchPack();
    engine::Vec2 toView(double x, double y) const;
    int freeTouchId() const;
    void screenshot(const ScriptCommand& cmd);
    void chooseBoardSession(const std::string& storePath);
    void queueBoardReplay();
    void reportStore();

    HostOptions options_;  // a replay takes the recording's window size and seed
    HostPlatform& platform_;
    const RunSetup& setup_;
    const bool headless_;

    ScriptReader script_;  // read again as the commands run
    ScriptPlan plan_;      // what the check of the whole script found
    bool haveScript_ = false;
    bool scriptEnded_ = false;
    bool refused_ = false;
    std::vector<RunFile> inputs_;  // every output is checked against these again when written
    std::string shotsDir_;         // --replay: the folder its screenshots go to
    TraceFile trace_;
    std::optional<engine::SinkId> traceLog_, stderrLog_, stderrWarnings_;
    JavaStart java_;
    std::unique_ptr<engine::Application> ownedApp_;
    std::shared_ptr<GatedRenderer> offscreen_;
    std::shared_ptr<engine::ImageDecoder> packDecoder_;  // the rest of the pack, after the first frame
    bool platformOpen_ = false;
    bool launched_ = false;  // the application exists and the engine has been driven
    std::optional<Autoplay> autoplay_;
    std::unique_ptr<Recorder> recorder_;  // window mode: the session's replay
    std::string throwawayDir_;            // --replay: the store and leaderboard, removed at the end
    engine::StoreStatus::State storeReported_ = engine::StoreStatus::State::Saved;

    // Script progress.
    std::uint64_t frameCommandsRun_ = 0;  // wait/frames of a frame or more, and steps, begun
    std::uint64_t framesLeft_ = 0;        // of a `frames`, or a `wait` headless
    float stepSeconds_ = 0;               // the length of the frame a `step` runs
    double waitUntilSeconds_ = -1;        // of a `wait` in a window
    bool quit_ = false;

    // Input state.
    struct TapEnd {
        int id;
        engine::Vec2 view;
    };
    std::vector<TapEnd> tapEnds_;  // queued at the start of the next frame
    std::vector<int> busyIds_;     // touches between began and ended
    int heldId_ = -1;
    bool tilt_ = false;
    double tiltX_ = 0, tiltY_ = 0;

    // The online board (OnlineBoard.h).
    BoardSettings board_;
    std::string boardDir_;
    std::string boardReplay_;  // the session's file in the queue; empty: the session is not sent
    bool boardClient_ = false;

    // Clock.
    std::uint64_t frame_ = 0;
    double seconds_ = 0;
    bool fixedClock_ = false;  // headless, no `step` yet: t is exactly f / 60
};

}  // namespace host
