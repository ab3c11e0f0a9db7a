// The host's run. Start-up and frame order are in Runner.h; this file keeps them in one place
// for both platforms.

#include "host/Runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Reset.h"
#include "engine/Scene.h"
#include "engine/StateWriter.h"
#include "engine/Store.h"
#include "engine/Trace.h"
#include "game/app/GameApplication.h"
#include "game/app/GameValues.h"
#include "host/AssetCheck.h"
#include "host/Autoplay.h"
#include "host/JavaHost.h"
#include "host/Leftovers.h"
#include "host/OnlineBoard.h"
#include "host/OutputCheck.h"
#include "host/Paths.h"
#include "host/Quote.h"
#include "host/Recorder.h"
#include "host/Replay.h"
#include "host/SafeFile.h"
#include "host/Script.h"
#include "host/SeaMirror.h"
#include "host/StopSignals.h"
#include "host/TraceFile.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sqlite/SqliteStore.h"

namespace host {
namespace {

using Kind = ScriptCommand::Kind;

// ---- Offscreen drawing on demand -------------------------------------------------------------
// Headless, only the frame right before a `screenshot` is drawn: the offscreen renderer sits
// behind this gate, which lets a frame through only when the runner opens it. A closed gate
// wants no frame, so the director does not even walk the tree.
class GatedRenderer : public engine::RenderBackend {
public:
    explicit GatedRenderer(std::shared_ptr<engine::RenderBackend> inner) : inner_(std::move(inner)) {}
    void setOpen(bool open) { open_ = open; }
    bool wantsFrame() const override { return open_; }
    void beginFrame(engine::Size windowPixels) override {
        if (open_) inner_->beginFrame(windowPixels);
    }
    void drawSprite(const engine::SpriteQuad& quad) override {
        if (open_) inner_->drawSprite(quad);
    }
    void drawText(const engine::TextQuad& quad) override {
        if (open_) inner_->drawText(quad);
    }
    void endFrame() override {
        if (open_) inner_->endFrame();
    }
    bool saveScreenshot(const std::string& path, std::string& error) override { return inner_->saveScreenshot(path, error); }
    void textureReleased(const engine::Texture& texture) override { inner_->textureReleased(texture); }

private:
    std::shared_ptr<engine::RenderBackend> inner_;
    bool open_ = false;
};

// One per process: the engine keeps an installed renderer for good, so a later run in the same
// process (tests) finds and reuses it. The sea is mirrored past its edge as in the window, so a
// screenshot shows what a player saw.
std::shared_ptr<GatedRenderer>& offscreenRenderer() {
    static std::shared_ptr<GatedRenderer> renderer;
    if (!renderer && !engine::hasRenderBackend()) {
        std::shared_ptr<engine::RenderBackend> inner(sdl::createOffscreenRenderer());
        if (inner) {
            renderer = std::make_shared<GatedRenderer>(std::make_shared<SeaMirrorRenderer>(std::move(inner)));
            engine::PlatformBackends backends;
            backends.renderer = renderer;
            engine::installPlatform(backends);
        }
    }
    return renderer;
}

// ---- Store ----------------------------------------------------------------------------------
std::shared_ptr<engine::Store> openStore(const std::string& path, const platform::SqliteStoreOptions& options,
                                         std::string& error, platform::SqliteStore::OpenFailure& failure) {
    failure = platform::SqliteStore::OpenFailure::Unusable;
    if (path.empty()) {
        error = "no home folder is known (set HOME or use --store FILE)";
        return nullptr;
    }
    if (!makeParentDir(path, error)) return nullptr;
    return platform::SqliteStore::open(path, error, options, &failure);
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGQUIT: return "SIGQUIT";
        default: return "a signal";
    }
}

// The pictures of the asset folder (its PNG and JPEG files), by name.
std::vector<std::string> packPictures(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string ext = entry.path().extension().string();
        if ((ext == ".png" || ext == ".jpg") && entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- The Java VM, started on a thread of its own ------------------------------------------------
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

// At the end of a run the board client gets this long to send the session's replay (and to
// register the player and fetch the next seed); less when it cannot reach the server.
constexpr int kBoardEndWaitMillis = 3000;

// ---- The run --------------------------------------------------------------------------------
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
    engine::Vec2 toView(double x, double y) const;
    int freeTouchId() const;
    void traceState();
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
    bool platformOpen_ = false;
    bool launched_ = false;  // the application exists and the engine has been driven
    std::optional<Autoplay> autoplay_;
    std::unique_ptr<Recorder> recorder_;  // window mode: the session's replay
    std::string throwawayDir_;            // --replay: the store and leaderboard, removed at the end
    engine::StoreStatus::State storeReported_ = engine::StoreStatus::State::Saved;

    // Script progress.
    std::uint64_t frameCommandsRun_ = 0;  // wait/frames of a frame or more, and steps, begun
    std::uint64_t framesLeft_ = 0;       // of a `frames`, or a `wait` headless
    float stepSeconds_ = 0;              // the length of the frame a `step` runs
    double waitUntilSeconds_ = -1;       // of a `wait` in a window
    bool quit_ = false;

    // Input state.
    struct TapEnd {
        int id;
        engine::Vec2 view;
    };
    std::vector<TapEnd> tapEnds_;        // queued at the start of the next frame
    std::vector<int> busyIds_;           // touches between began and ended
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

int Run::start() {
    std::string error;
    fixedClock_ = headless_;
    if (!options_.replayPath.empty()) {
        ReplayOptions recorded;
        if (!readReplayHeader(options_.replayPath, recorded, error)) {
            std::fprintf(stderr, "pelagor: %s\n", error.c_str());
            return 2;
        }
        if (recorded.version != PELAGOR_VERSION)
            std::fprintf(stderr, "pelagor: --replay: %s was recorded by pelagor %s, this is %s; it may not replay exactly\n",
                         quotedPath(options_.replayPath).c_str(), host::quoted(recorded.version).c_str(), PELAGOR_VERSION);
        options_.scriptPath = options_.replayPath;
        options_.windowWidth = recorded.windowWidth;
        options_.windowHeight = recorded.windowHeight;
        options_.seed = recorded.seed;
    }
    haveScript_ = !options_.scriptPath.empty();
    const bool replay = !options_.replayPath.empty();
    if (haveScript_ && (!script_.open(options_.scriptPath, replay ? "--replay" : "--script", replay, error) ||
                        !script_.check(plan_, error))) {
        std::fprintf(stderr, "pelagor: %s\n", error.c_str());
        return 2;
    }
    // From here on a stop signal ends the run as quitting does (StopSignals.h).
    armStopSignals();

    const std::string exeDir = executableDir();
    const std::string assetDir = setup_.assetDir.empty() ? findAssetDir(exeDir) : setup_.assetDir;
    // A replay's store is a fresh folder of its own, made below: no input of the player's.
    std::string storePath =
        !options_.replayPath.empty() ? std::string() : options_.storePath.empty() ? defaultStorePath() : options_.storePath;
    const std::string classpath =
        options_.activityClasspath.empty() ? defaultActivityClasspath(exeDir) : options_.activityClasspath;
    inputs_ = runInputs(storePath, assetDir, classpath);
    std::string clash = findOutputClash(inputs_, runOutputs());
    if (clash.empty()) clash = checkShots();
    if (!clash.empty()) {
        std::fprintf(stderr, "pelagor: %s\n", clash.c_str());
        return 2;
    }
    const auto checkTrace = [this](int fd) { return checkOpenedOutput(fd, {"--trace", options_.tracePath}, inputs_); };
    const auto checkRecord = [this](int fd) { return checkOpenedOutput(fd, {"--record", options_.recordPath}, inputs_); };

    if (!options_.tracePath.empty()) {
        if (!trace_.open(options_.tracePath, error, checkTrace)) {
            std::fprintf(stderr, "pelagor: --trace: %s\n", error.c_str());
            return 2;
        }
        engine::setTraceSink(&trace_);
        traceLog_ = engine::addLogSink([](std::string_view line) {
            engine::traceEvent("log", [&](engine::StateWriter& out) { out.field("text", line); });
        });
    }
    // Every window session keeps its replay (F9); --record streams it to a file as well.
    if (!headless_) {
        recorder_ = std::make_unique<Recorder>(options_.windowHeight);
        if (!options_.recordPath.empty() && !recorder_->openFile(options_.recordPath, error, checkRecord)) {
            std::fprintf(stderr, "pelagor: --record: %s\n", error.c_str());
            return 2;
        }
    }
    // The debug log reaches stderr only when asked (--verbose, PELAGOR_LOG=1); warnings always.
    const char* logEnv = std::getenv("PELAGOR_LOG");
    const bool logToStderr = options_.verbose || (logEnv && std::strcmp(logEnv, "1") == 0);
    if (logToStderr) {
        stderrLog_ = engine::addLogSink([](std::string_view line) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        });
    } else {
        stderrWarnings_ = engine::addWarningSink([](std::string_view line) {
            std::fprintf(stderr, "pelagor: %.*s\n", static_cast<int>(line.size()), line.data());
        });
    }

    chooseBoardSession(storePath);
    // A window session draws its seed, so its replay can name it.
    if (!options_.seed && recorder_) options_.seed = (static_cast<std::uint64_t>(arc4random()) << 32) | arc4random();
    if (options_.seed) engine::seedRandom(*options_.seed);

    // Before any thread of the run's own starts (HostPlatform::prepare).
    platform_.prepare(options_);

    if (const std::string missing = firstMissingAsset(assetDir); !missing.empty()) {
        const std::vector<std::string> searched = setup_.assetDir.empty() ? assetDirCandidates(exeDir) : std::vector<std::string>{assetDir};
        std::fprintf(stderr, "pelagor: %s\n", missingAssetsMessage(searched, assetDir, missing).c_str());
        return 1;
    }
    engine::setResourceRoot(assetDir);
    // A platform that cannot start at all stops the run before anything is made or opened.
    if (const std::string problem = platform_.startProblem(); !problem.empty()) {
        std::fprintf(stderr, "pelagor: %s\n", problem.c_str());
        return 1;
    }
    if (!makeShotsFolder(error)) {
        std::fprintf(stderr, "pelagor: %s\n", error.c_str());
        return 2;
    }

    if (!options_.replayPath.empty()) {
        // Never the player's own progress: a fresh folder of its own, removed at the end.
        std::error_code noTemp;
        std::filesystem::path temp = std::filesystem::temp_directory_path(noTemp);
        if (noTemp) temp = "/tmp";  // TMPDIR names no folder
        std::string pattern = (temp / "pelagor-replay-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "pelagor: --replay: cannot make a throwaway folder %s: %s\n", quotedPath(pattern).c_str(),
                         std::strerror(errno));
            return 1;
        }
        throwawayDir_ = pattern;
        storePath = throwawayDir_ + "/progress.db";
    }
    platform::SqliteStore::OpenFailure failure = platform::SqliteStore::OpenFailure::None;
    std::shared_ptr<engine::Store> store = openStore(storePath, setup_.store, error, failure);
    if (!store && failure == platform::SqliteStore::OpenFailure::InUse) {
        // One game per progress: a second one would play on a copy and undo the first's saves.
        // Found before any other thread starts: the box may fork the process to show itself.
        const std::string text = "Pelagor is already running with this progress";
        warn(text + ": " + quotedPath(storePath) + " is " + error);
        platform_.showStartError("Pelagor", text);
        return 1;
    }

    if (setup_.startJava) {
        setJavaRenderThread();  // this thread runs the game; the VM starts on another
        java_.begin(classpath, storePath.empty() ? std::string() : leaderboardPathFor(storePath));
    }

    // The first screen's pictures decode on worker threads while the platform and the VM
    // start, and the game (its own entry point) gets the rest of the pack's pictures
    // decoded behind them; the texture cache takes each when a screen asks for it.
    // Two workers for the rest keep most of the machine for the VM and the first screen.
    // Headless, where only a screenshot's frame is drawn, nothing is decoded ahead: pictures
    // are sized from their headers and decoded when drawn (TextureCache.h).
    const std::shared_ptr<engine::ImageDecoder> decoder = sdl::createImageDecoder();
    engine::TextureCache* textures = engine::Director::getInstance()->textureCache();
    textures->setPixelsOnDemand(headless_);
    textures->prefetch(setup_.firstScreenPictures ? *setup_.firstScreenPictures : PelagorFirstScreenPictures(), decoder);
    if (!setup_.makeApplication) textures->prefetch(packPictures(engine::resourceRoot()), decoder, 2);

    // What a game stopped while saving left of its own files (Leftovers.h).
    if (options_.replayPath.empty() && !storePath.empty()) removeLeftoversOf(leaderboardPathFor(storePath));
    if (options_.replayPath.empty() && !userDataDir().empty()) {
        removeLeftoversOf((std::filesystem::path(userDataDir()) / "desktop.conf").string());
        removeLeftoversIn((std::filesystem::path(userDataDir()) / "replays").string(), ".replay");
    }

    if (!store) {
        // The store's own text can hold the name again, or SQLite's words: shown printable.
        warn("host: cannot open the store " + quotedPath(storePath) + ": " + printableReason(error) +
             "; progress is kept in memory only");
        store = std::make_shared<engine::MemoryStore>(error);
    }
    // The progress the script starts from, before the game sees the store and untraced: the
    // trace shows what the game did.
    for (const auto& [key, value] : plan_.sets) store->setInt(key, value);
    engine::installStore(store);
    storeReported_ = engine::store().status().state;
    // This launch runs: its seed is used up, whatever comes of the session (the server takes
    // each seed once), and what a killed write left in the queue goes.
    if (!boardReplay_.empty()) discardIssuedSeed(boardDir_);
    if (board_.on) removeLeftoversIn((std::filesystem::path(boardDir_) / "queue").string(), ".replay");
    if (recorder_) {
        recorder_->start(replayHeader(PELAGOR_VERSION, options_.windowWidth, options_.windowHeight, *options_.seed,
                                      startingProgress(), options_.autoplay));
        platform_.setReplaySource([this] { return recorder_->snapshot(); });
    }

    if (!platform_.open(options_, error)) {
        std::fprintf(stderr, "pelagor: %s\n", error.c_str());
        return 1;
    }
    platformOpen_ = true;
    // Ready before the first frame, so the frame before the first `screenshot` gets drawn.
    if (headless_ && !plan_.screenshots.empty()) offscreen_ = offscreenRenderer();

    java_.wait();
    if (board_.on) {
        boardClient_ = startBoardClient(boardDir_, board_);
        if (boardClient_ && !boardReplay_.empty()) {
            holdBoardReplay(boardReplay_);
            setSubmitScoreListener([this] { queueBoardReplay(); });
        }
    }

    if (setup_.makeApplication) {
        ownedApp_ = setup_.makeApplication();
    } else {
        PelagorEntryPoint(engine::JniHelper::getEnv(), nullptr);
    }
    engine::Application* app = engine::Application::getInstance();
    if (!app) {
        std::fprintf(stderr, "pelagor: no application was created\n");
        return 1;
    }
    launched_ = true;
    app->initGLContextAttrs();
    engine::GLView::setDefaultFrameSize(
        engine::Size(static_cast<float>(options_.windowWidth), static_cast<float>(options_.windowHeight)));

    engine::Director::getInstance()->setSceneStartedListener([](engine::Scene* scene, bool withTransition) {
        engine::traceEvent("scene", [&](engine::StateWriter& out) {
            engine::Scene* shown = scene;
            if (auto* transition = dynamic_cast<engine::TransitionMoveInL*>(scene)) shown = transition->incoming();
            const engine::Node* screen = shown ? shown->screen() : nullptr;
            out.field("screen", screen ? screen->typeName() : shown ? shown->typeName() : "");
            out.field("transition", withTransition ? "move-in-left" : "none");
        });
    });

    if (options_.autoplay) autoplay_.emplace();

    app->applicationDidFinishLaunching();
    return 0;
}

// Whether this session plays for the online board: the player's own sessions only (never a
// replay, a chosen --seed or the autoplayer), on the seed the server issued for it.
void Run::chooseBoardSession(const std::string& storePath) {
    if (!options_.replayPath.empty() || !setup_.startJava || storePath.empty()) return;
    board_ = platform_.boardSettings();
    if (!board_.on) return;
    boardDir_ = boardDirFor(storePath);
    if (options_.seed) {
        engine::logLine("board: --seed is given; this session is not sent to the online board");
        return;
    }
    if (options_.autoplay) {
        engine::logLine("board: the autoplayer plays this session; it is not sent to the online board");
        return;
    }
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::optional<std::uint64_t> seed = readIssuedSeed(boardDir_, now);
    if (!seed) {
        engine::logLine("board: no seed from the server yet; this session is not sent (the next one can be)");
        return;
    }
    options_.seed = *seed;
    boardReplay_ = queuedReplayName(*seed, now);
    // A headless session that opted in keeps its replay as a window session does.
    if (!recorder_) recorder_ = std::make_unique<Recorder>(options_.windowHeight);
}

// At each "submitscore": the session so far replaces its file in the queue.
void Run::queueBoardReplay() {
    std::string error;
    if (!queueReplay(boardDir_, boardReplay_, recorder_->snapshot(), error)) {
        warn("board: the session's replay is not queued: " + error);
        return;
    }
    engine::logLine("board: the session's replay is queued as %s", boardReplay_.c_str());
}

// What the run reads, or writes and reads back: an output must be none of these.
std::vector<RunFile> Run::runInputs(const std::string& storePath, const std::string& assetDir,
                                    const std::string& classpath) const {
    std::vector<RunFile> inputs;
    // The player's own files are inputs in every mode, whatever store this run uses.
    if (const std::string data = userDataDir(); !data.empty()) {
        const std::string store = defaultStorePath();
        if (store != storePath) {
            inputs.push_back({"the player's store", store});
            for (const char* suffix : {"-wal", "-shm", "-journal"})
                inputs.push_back({"the player's store's " + std::string(suffix + 1) + " file", store + suffix});
            inputs.push_back({"the player's store's lock file", platform::SqliteStore::lockPathFor(store)});
            inputs.push_back({"the player's leaderboard", leaderboardPathFor(store)});
        }
        inputs.push_back({"the desktop settings", data + "/desktop.conf"});
        inputs.push_back({"the saved replays", data + "/replays", true});
        inputs.push_back({"the saved screenshots", data + "/screenshots", true});
    }
    if (!storePath.empty()) {
        const bool players = options_.storePath.empty();
        inputs.push_back({players ? "the player's store" : "--store", storePath});
        // SQLite's companions hold committed writes that are not in the main file yet.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            inputs.push_back({(players ? "the player's store's " : "the store's ") + std::string(suffix + 1) + " file",
                              storePath + suffix});
        inputs.push_back({"the store's lock file", platform::SqliteStore::lockPathFor(storePath)});
        inputs.push_back({"the local leaderboard", leaderboardPathFor(storePath)});
    }
    if (haveScript_ && options_.scriptPath != "-")
        inputs.push_back({options_.replayPath.empty() ? "--script" : "--replay", options_.scriptPath});
    inputs.push_back({"the asset folder", assetDir, true});
    std::size_t start = 0;
    while (start <= classpath.size()) {
        std::size_t end = classpath.find(':', start);
        if (end == std::string::npos) end = classpath.size();
        const std::string entry = classpath.substr(start, end - start);
        std::error_code ec;
        if (!entry.empty()) inputs.push_back({"the activity classpath", entry, std::filesystem::is_directory(entry, ec)});
        start = end + 1;
    }
    return inputs;
}

std::vector<RunFile> Run::runOutputs() const {
    std::vector<RunFile> outputs;
    if (!options_.tracePath.empty() && options_.tracePath != "-") outputs.push_back({"--trace", options_.tracePath});
    if (!options_.recordPath.empty()) outputs.push_back({"--record", options_.recordPath});
    // A replay's screenshots are names in a folder of their own (checkShots).
    if (options_.replayPath.empty())
        for (const auto& [line, file] : plan_.screenshots) outputs.push_back({"screenshot on line " + std::to_string(line), file});
    return outputs;
}

// A replay's shots folder must be new, and two shots must not share a name.
std::string Run::checkShots() const {
    if (options_.replayPath.empty()) return {};
    for (std::size_t i = 0; i < plan_.screenshots.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (plan_.screenshots[i].second == plan_.screenshots[j].second)
                return "screenshot on line " + std::to_string(plan_.screenshots[i].first) + " " +
                       quotedPath(plan_.screenshots[i].second) + " is the same file as screenshot on line " +
                       std::to_string(plan_.screenshots[j].first) + "; nothing was opened or written";
    if (options_.shotsDir.empty()) return {};
    struct stat info {};
    if (::lstat(options_.shotsDir.c_str(), &info) == 0)
        return "--shots " + quotedPath(options_.shotsDir) +
               " is already there; expected a folder that does not exist yet; nothing was opened or written";
    return findOutputClash(inputs_, {{"--shots", options_.shotsDir}});
}

// The folder a replay's screenshots go to: --shots, else pelagor-shots-<date and time> in the
// working folder ("-1", "-2", ... when taken). Made only when the replay takes screenshots or
// --shots asks for it, and named on stderr.
bool Run::makeShotsFolder(std::string& error) {
    if (options_.replayPath.empty() || (plan_.screenshots.empty() && options_.shotsDir.empty())) return true;
    if (!options_.shotsDir.empty()) {
        if (::mkdir(options_.shotsDir.c_str(), 0777) != 0) {
            error = "--shots: cannot make the folder " + quotedPath(options_.shotsDir) + ": " + std::strerror(errno);
            return false;
        }
        shotsDir_ = options_.shotsDir;
    } else {
        const std::string stamp = localTimeStamp();
        for (int n = 0;; ++n) {
            std::string name = std::string("pelagor-shots-") + stamp + (n ? "-" + std::to_string(n) : "");
            if (::mkdir(name.c_str(), 0777) == 0) {
                shotsDir_ = name;
                break;
            }
            if (errno != EEXIST || n >= 1000) {
                error = "--replay: cannot make the folder " + quotedPath(name) +
                        " for the screenshots in the working folder (or use --shots DIR): " + std::strerror(errno);
                return false;
            }
        }
    }
    std::fprintf(stderr, "pelagor: --replay: the screenshots go to %s\n", quotedPath(shotsDir_).c_str());
    return true;
}

// One message, and the run ends where it is (exit status 2).
void Run::refuse(const std::string& message) {
    std::fprintf(stderr, "pelagor: %s\n", message.c_str());
    refused_ = true;
    quit_ = true;
}

bool Run::waiting() const {
    if (framesLeft_ > 0) return true;
    return waitUntilSeconds_ >= 0 && seconds_ + 1e-4 < waitUntilSeconds_;
}

// True when the frame about to run is the last before a batch of commands with a screenshot.
bool Run::screenshotDueAfterThisFrame() const {
    if (framesLeft_ > 1) return false;
    const std::vector<std::uint64_t>& after = plan_.shotAfterFrameCommand;
    return std::binary_search(after.begin(), after.end(), frameCommandsRun_);
}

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
        if (framesLeft_ > 0) --framesLeft_;
        stepSeconds_ = 0;
    }
}

engine::Vec2 Run::toView(double x, double y) const {
    const engine::Size win = engine::Director::getInstance()->winSize();
    const double height = win.height > 0 ? win.height : options_.windowHeight;
    return engine::Vec2(static_cast<float>(x), static_cast<float>(height - y));
}

int Run::freeTouchId() const {
    int id = 0;
    while (std::find(busyIds_.begin(), busyIds_.end(), id) != busyIds_.end()) ++id;
    return id;
}

void Run::runCommand(const ScriptCommand& cmd) {
    engine::Director* director = engine::Director::getInstance();
    engine::EventDispatcher* events = director->eventDispatcher();
    engine::Application* app = engine::Application::getInstance();
    if ((cmd.kind == Kind::Wait && cmd.frames > 0) || (cmd.kind == Kind::Frames && cmd.frames > 0) || cmd.kind == Kind::Step)
        ++frameCommandsRun_;
    switch (cmd.kind) {
        case Kind::Wait:
            if (headless_) framesLeft_ = cmd.frames;
            else waitUntilSeconds_ = seconds_ + cmd.seconds;
            break;
        case Kind::Frames: framesLeft_ = cmd.frames; break;
        case Kind::Step:
            framesLeft_ = 1;
            stepSeconds_ = cmd.step;
            break;
        case Kind::Set: break;  // applied before launch
        case Kind::Tap: {
            const int id = freeTouchId();
            busyIds_.push_back(id);
            const engine::Vec2 view = toView(cmd.x, cmd.y);
            events->queueTouches(engine::TouchPhase::Began, {{id, view}});
            tapEnds_.push_back({id, view});
            break;
        }
        case Kind::Down:
            heldId_ = freeTouchId();
            busyIds_.push_back(heldId_);
            events->queueTouches(engine::TouchPhase::Began, {{heldId_, toView(cmd.x, cmd.y)}});
            break;
        case Kind::Move: events->queueTouches(engine::TouchPhase::Moved, {{heldId_, toView(cmd.x, cmd.y)}}); break;
        case Kind::Up:
            events->queueTouches(engine::TouchPhase::Ended, {{heldId_, toView(cmd.x, cmd.y)}});
            busyIds_.erase(std::remove(busyIds_.begin(), busyIds_.end(), heldId_), busyIds_.end());
            heldId_ = -1;
            break;
        case Kind::Tilt:
            tilt_ = true;
            tiltX_ = cmd.x;
            tiltY_ = cmd.y;
            break;
        case Kind::TiltOff: tilt_ = false; break;
        case Kind::Background: app->enterBackground(); break;
        case Kind::Foreground: app->enterForeground(); break;
        case Kind::Dismiss:
            if (!engine::dismissMessageBox()) engine::logLine("host: dismiss: no message box is showing");
            break;
        case Kind::State: traceState(); break;
        case Kind::Screenshot: screenshot(cmd); break;
        case Kind::Quit: quit_ = true; break;
    }
}

void Run::traceState() {
    engine::traceEvent("state", [](engine::StateWriter& out) {
        engine::Director* director = engine::Director::getInstance();
        engine::Scene* scene = director->runningScene();
        if (auto* transition = dynamic_cast<engine::TransitionMoveInL*>(scene)) scene = transition->incoming();
        const engine::Node* screen = scene ? scene->screen() : nullptr;
        out.key("screen");
        if (screen) out.value(screen->typeName());
        else out.null();
        out.field("paused", director->isPaused());
        out.key("shared");
        out.beginObject();
        WriteSharedValues(out);
        out.endObject();
        out.key("members");
        if (screen) screen->writeState(out);
        else out.null();
    });
}

// Written beside its name and renamed into place once checked (SafeFile.h), so what is at the
// name is never written through; a replay's shot never replaces anything.
void Run::screenshot(const ScriptCommand& cmd) {
    const bool replay = !options_.replayPath.empty();
    const std::string file = replay ? shotsDir_ + "/" + cmd.file : cmd.file;
    if (headless_ && !offscreen_) {
        offscreen_ = offscreenRenderer();
        if (!offscreen_ && !engine::hasRenderBackend()) {
            warn("host: screenshot " + quotedPath(file) + ": the offscreen renderer could not start");
            return;
        }
    }
    const RunFile output{"screenshot on line " + std::to_string(cmd.line), file};
    // Said of a run that has started: the trace and the store are open by now.
    const auto stop = [&](std::string message) {
        const std::string tail = "; nothing was opened or written";
        if (message.ends_with(tail)) message.resize(message.size() - tail.size());
        refuse(message + "; nothing was written to it, and the run stopped there");
    };
    // Asked again now: files come and go while a run goes on.
    if (const std::string clash = findOutputClash(inputs_, {output}); !clash.empty()) return stop(clash);
    PlacedWrite result;
    const auto write = [](const std::string& temp, std::string& error) {
        std::string why;
        if (engine::renderBackend().saveScreenshot(temp, why)) return true;
        error = "the picture could not be written: " + quoted(why, kQuotedPathChars);
        return false;
    };
    bool cutShort = false;
    const auto check = [&](int fd) {
        if (std::string whole = checkWholePng(fd, file); !whole.empty()) {
            cutShort = true;
            return whole;
        }
        return checkOpenedOutput(fd, output, inputs_);
    };
    const bool written = writeFileInPlace(file, !replay, write, check, result);
    if (written) return;
    if (cutShort) result.refused = false;  // a write that failed, not a refusal
    if (result.refused) return stop(result.error.rfind(output.what, 0) == 0 ? result.error : output.what + " " + result.error);
    warn("host: screenshot " + quotedPath(file) + ": " + result.error);
}

// Said once when saving starts to fail, and once when it works again: on stderr, in the log and
// over the game in a window.
void Run::reportStore() {
    const engine::StoreStatus status = engine::store().status();
    if (status.state == storeReported_) return;
    using State = engine::StoreStatus::State;
    std::string text;
    if (status.state == State::Retrying) text = "Progress could not be saved: " + status.problem + "; retrying";
    else if (storeReported_ == State::Retrying && status.state == State::Saved) text = "Progress is saved again";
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
        else if (refused_) status = 2;  // an output refused, or the script turned bad, mid-run
        else if (trace_.hasFailed() || recordLost || progressLost) status = 1;  // the run's record or progress is incomplete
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

}  // namespace

int runGame(const HostOptions& options, HostPlatform& platform) { return runGame(options, platform, RunSetup{}); }

int runGame(const HostOptions& options, HostPlatform& platform, const RunSetup& setup) {
    Run run(options, platform, setup);
    const int started = run.start();
    if (started == 0) run.loop();
    return run.finish(started);
}

}  // namespace host
