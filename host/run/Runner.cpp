// The host's run: start-up, in the order Runner.h gives, the same for both platforms. The rest
// of the run is in the files Run.h names.

#include "host/run/Runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/JniHelper.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/StateWriter.h"
#include "engine/Store.h"
#include "engine/Trace.h"
#include "game/app/GameApplication.h"
#include "host/common/AssetCheck.h"
#include "host/common/Leftovers.h"
#include "host/common/OutputCheck.h"
#include "host/common/Paths.h"
#include "host/common/Quote.h"
#include "host/common/StopSignals.h"
#include "host/java/JavaHost.h"
#include "host/java/OnlineBoard.h"
#include "host/replay/Recorder.h"
#include "host/replay/ReplayHeader.h"
#include "host/run/Run.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sqlite/SqliteStore.h"

namespace host {
namespace {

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

}  // namespace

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
        !options_.replayPath.empty() ? std::string() : options_.storePath.empty() ? defaultStorePath()
                                                                                  : options_.storePath;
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
    // start; the texture cache takes each when a screen asks for it. The game (its own entry
    // point) gets the rest of the pack's pictures decoded once its first frame is shown
    // (prefetchPack): begun here, their workers would take from the window's renderer, made
    // meanwhile, and delay that frame. Headless, where only a screenshot's frame is drawn,
    // nothing is decoded ahead: pictures are sized from their headers and decoded when drawn
    // (TextureCache.h).
    const std::shared_ptr<engine::ImageDecoder> decoder = sdl::createImageDecoder();
    engine::TextureCache* textures = engine::Director::getInstance()->textureCache();
    textures->setPixelsOnDemand(headless_);
    textures->prefetch(setup_.firstScreenPictures ? *setup_.firstScreenPictures : PelagorFirstScreenPictures(), decoder);
    if (!setup_.makeApplication && !headless_) packDecoder_ = decoder;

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
            out.field("screen", screen ? screen->typeName() : shown ? shown->typeName()
                                                                    : "");
            out.field("transition", withTransition ? "move-in-left" : "none");
        });
    });

    if (options_.autoplay) autoplay_.emplace();

    app->applicationDidFinishLaunching();
    return 0;
}

// Two workers, so the menu's frames keep most of the machine while a player looks at them.
void Run::prefetchPack() {
    const std::shared_ptr<engine::ImageDecoder> decoder = std::move(packDecoder_);  // leaves it empty
    engine::Director::getInstance()->textureCache()->prefetch(packPictures(engine::resourceRoot()), decoder, 2);
}

int runGame(const HostOptions& options, HostPlatform& platform) { return runGame(options, platform, RunSetup{}); }

int runGame(const HostOptions& options, HostPlatform& platform, const RunSetup& setup) {
    Run run(options, platform, setup);
    const int started = run.start();
    if (started == 0) run.loop();
    return run.finish(started);
}

}  // namespace host
