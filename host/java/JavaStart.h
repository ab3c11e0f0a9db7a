#pragma once

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <jni.h>

#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "host/java/JavaHost.h"

namespace host {

// The Java VM, started on a thread of its own.
// Creating the VM takes longer than anything else at start-up, and nothing needs it until
// the entry point, so it starts first and runs beside the store, the platform and the first
// screen's pictures. Its log lines (a missing runtime, a missing class) are kept and logged when
// the run waits for it, where start-up has always logged them, so the trace reads the same.
class JavaStart {
public:
    ~JavaStart() { wait(); }
    void begin(std::string classpath, std::string leaderboardPath) {
        thread_ = std::thread([this, classpath = std::move(classpath), leaderboardPath = std::move(leaderboardPath)] {
            engine::LogCapture capture;
            startJava(classpath, leaderboardPath);
            // The thread ends here; the VM lives on, and the render thread attaches itself.
            if (JavaVM* vm = engine::JniHelper::getJavaVM()) vm->DetachCurrentThread();
            lines_ = capture.take();
        });
    }
    // Waits for the VM (or for the start to give up) and logs what the start said.
    void wait() {
        if (!thread_.joinable()) return;
        thread_.join();
        engine::LogCapture::replay(lines_);
        lines_.clear();
    }

private:
    std::thread thread_;
    std::vector<engine::LogCapture::Line> lines_;
};

}  // namespace host
