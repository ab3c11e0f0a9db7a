// The frame loop (Runner.h: each frame), the store's reports, and the end of the run.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Reset.h"
#include "engine/Store.h"
#include "engine/Trace.h"
#include "host/common/StopSignals.h"
#include "host/java/JavaHost.h"
#include "host/run/Run.h"

namespace host {
namespace {

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGQUIT: return "SIGQUIT";
        default: return "a signal";
    }
}

// At the end of a run the board client gets this long to send the session's replay (and to
// register the player and fetch the next seed); less when it cannot reach the server.
constexpr int kBoardEndWaitMillis = 3000;

}  // namespace

void Run::loop() {
    engine::Director* director = engine::Director::getInstance();
    engine::EventDispatcher* events = director->eventDispatcher();
    for (;;) {
        if (stopSignal() != 0) break;
        if (!platform_.pumpEvents()) break;
        runQueuedJavaCalls();
        // Other programs' changes seen, and writes that failed tried again, before the frame.
        engine::store().poll(engine::Store::PollMode::Frame);

        for (const TapEnd& end : tapEnds_) {
            events->queueTouches(engine::TouchPhase::Ended, {{end.id, end.view}});
            busyIds_.erase(std::remove(busyIds_.begin(), busyIds_.end(), end.id), busyIds_.end());
        }
        tapEnds_.clear();

        if (haveScript_) {
            if (waitUntilSeconds_ >= 0 && !waiting()) waitUntilSeconds_ = -1;
            while (!waiting() && !quit_ && !scriptEnded_) {
                ScriptCommand cmd;
                std::string error;
                if (script_.next(cmd, error)) {
                    runCommand(cmd);
                } else {
                    scriptEnded_ = true;
                    if (!error.empty()) refuse(error);  // the file changed, or cannot be read any more
                }
            }
            if (quit_ || (!waiting() && scriptEnded_)) break;
        } else if (headless_ && frame_ >= kHeadlessDefaultFrames) {
            break;
        }

        bool autoplayTilts = false;
        if (autoplay_) {
            autoplay_->beforeFrame();
            autoplayTilts = autoplay_->drivesTilt();
        }
        // While the autoplayer aims, the script's tilt stands aside so the two do not fight.
        if (tilt_ && !autoplayTilts && engine::Device::isAccelerometerEnabled())
            events->queueAcceleration(engine::Acceleration{tiltX_, tiltY_, 0, seconds_});

        float dt = platform_.nextFrameDelta();
        if (stepSeconds_ > 0) {
            dt = stepSeconds_;
            fixedClock_ = false;
        }
        ++frame_;
        seconds_ = fixedClock_ ? static_cast<double>(frame_) / 60.0 : seconds_ + dt;
        trace_.setClock(frame_, seconds_);
        const bool draw = offscreen_ && headless_ && screenshotDueAfterThisFrame();
        if (draw) offscreen_->setOpen(true);
        if (recorder_) recorder_->frame(dt, engine::Device::isAccelerometerEnabled());
        director->mainLoop(dt);
        reportStore();
        if (draw) offscreen_->setOpen(false);
        platform_.endFrame();
        if (packDecoder_) prefetchPack();  // the first frame is up
        if (framesLeft_ > 0) --framesLeft_;
        stepSeconds_ = 0;
    }
}

// Said once when saving starts to fail, and once when it works again: on stderr, in the log and
// over the game in a window.
void Run::reportStore() {
    const engine::StoreStatus status = engine::store().status();
    if (status.state == storeReported_) return;
    using State = engine::StoreStatus::State;
    std::string text;
    if (status.state == State::Retrying) text = "Progress could not be saved: " + status.problem + "; retrying";
    else if (storeReported_ == State::Retrying && status.state == State::Saved)
        text = "Progress is saved again";
    storeReported_ = status.state;
    if (text.empty()) return;
    warn(text);
    platform_.showToast(text);
}

int Run::finish(int started) {
    java_.wait();  // a start that stopped early still lets the VM's thread finish
    if (boardClient_) {
        setSubmitScoreListener({});
        // This session's replay and any an earlier one left: the client gets a moment to send them.
        std::size_t queued = 0;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(std::filesystem::path(boardDir_) / "queue", ec), end; !ec && it != end;
             it.increment(ec))
            if (it->path().filename().string().front() != '.') ++queued;
        if (queued > 0)
            engine::logLine("board: sending %zu queued replay(s) (at most %d s)", queued, kBoardEndWaitMillis / 1000);
        // Also a first launch that ends at once gets registered and a seed for the next one.
        const int left = endBoardSession(kBoardEndWaitMillis);
        if (left > 0) engine::logLine("board: %d replay(s) wait in the queue for the next launch", left);
    }
    bool recordLost = false;
    if (recorder_) {
        platform_.setReplaySource({});
        recordLost = !recorder_->finish();
    }
    if (launched_) runQueuedJavaCalls();  // what other threads handed over since the last frame
    if (const int signal = stopSignal(); signal != 0 && started == 0)
        engine::logLine("host: %s: the game ends as if quit", signalName(signal));

    // Progress: a last try for writes that wait, and the file left complete.
    engine::store().poll(engine::Store::PollMode::Final);
    reportStore();
    const engine::StoreStatus progress = engine::store().status();
    const bool progressLost = progress.state == engine::StoreStatus::State::Retrying;
    if (progressLost)
        warn("Progress could not be saved: " + progress.problem + "; the last " + std::to_string(progress.unsaved) +
             " changes are lost");

    const bool leaving = setup_.exitProcess;
    if (leaving) {
        // The process ends in a moment: close the files the player keeps, leave the rest to it.
        engine::installStore(std::make_shared<engine::MemoryStore>());  // closes the store file
        if (platformOpen_) platform_.saveBeforeExit();
    } else {
        // Leave the engine as a fresh process has it, so a test can run the game again.
        if (launched_) engine::resetForNextRun(engine::Backends::Keep);
        ownedApp_.reset();
        if (platformOpen_) platform_.close();
        engine::useSystemRandom();
        engine::installStore(std::make_shared<engine::MemoryStore>());  // closes the store file
    }
    if (stderrLog_) engine::removeLogSink(*stderrLog_);
    if (stderrWarnings_) engine::removeWarningSink(*stderrWarnings_);
    if (traceLog_) engine::removeLogSink(*traceLog_);
    engine::setTraceSink(nullptr);
    trace_.close();
    if (!throwawayDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(throwawayDir_, ec);
    }

    int status = started;
    if (started == 0) {
        if (const int signal = stopSignal(); signal != 0) status = 128 + signal;
        else if (refused_)
            status = 2;  // an output refused, or the script turned bad, mid-run
        else if (trace_.hasFailed() || recordLost || progressLost)
            status = 1;  // the run's record or progress is incomplete
    }
    if (leaving) {
        // Only the standard streams: flushing every stream waits for each one's lock, and a
        // thread blocked reading a stream of its own (a library's, a preloaded test helper's)
        // holds its lock for good. The game's own files are closed above.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }
    return status;
}

}  // namespace host
