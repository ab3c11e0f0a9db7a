// What the engine core costs per frame: a scene of 50 sprites that move, fade and animate with
// 20 timers, one frame at a time and as a whole 1201 s headless run (72060 frames of 1/60 s
// with the null renderer). Pictures come from a stand-in decoder (64x32, no files read), so
// only the engine is measured. Run with --benchmark_counters_tabular=true.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Platform.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace {

constexpr float kFrame = 1.0f / 60;

class BenchImages : public engine::ImageDecoder {
public:
    bool decode(const std::string&, engine::Image& out, std::string&) override {
        out.width = 64;
        out.height = 32;
        out.rgba.assign(64 * 32 * 4, 255);
        return true;
    }
};

// Builds the scene, makes it the running one (one frame) and returns the counter that the
// 1.0 s timer raises.
std::shared_ptr<int> BuildScene() {
    static const bool installed = [] {
        engine::PlatformBackends backends;
        backends.images = std::make_shared<BenchImages>();
        engine::installPlatform(backends);
        return true;
    }();
    (void)installed;
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    if (!director->openGLView()) director->setOpenGLView(engine::GLView::create("bench"));

    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    engine::Animation* swim = engine::Animation::create();
    for (int k = 1; k <= 7; ++k) swim->addSpriteFrameWithFile("Fish_1_" + std::to_string(k) + ".png");
    swim->setDelayPerUnit(0.1f);
    for (int i = 0; i < 50; ++i) {
        engine::Sprite* fish = engine::Sprite::create("Fish_1_1.png");
        const float y = 20.0f + 14.0f * static_cast<float>(i);
        fish->setPosition(0, y);
        layer->addChild(fish, i % 3);
        fish->runAction(engine::RepeatForever::create(engine::Animate::create(swim)));
        fish->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::MoveTo::create(3.0f + static_cast<float>(i % 4), {1024, y}), engine::MoveTo::create(2.0f, {0, y})})));
        fish->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::FadeTo::create(0.4f, 80), engine::FadeTo::create(0.4f, 255)})));
    }
    auto seconds = std::make_shared<int>(0);
    layer->schedule(
        "clock", [seconds](float) { ++*seconds; }, 1.0f);
    for (int j = 1; j < 20; ++j) {
        const float interval = j % 2 ? 0.0f : 0.25f * static_cast<float>(j);
        layer->schedule(
            "timer" + std::to_string(j), [](float dt) { benchmark::DoNotOptimize(dt); }, interval);
    }
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    return seconds;
}

void BM_EngineSceneFrame(benchmark::State& state) {
    BuildScene();
    engine::Director* director = engine::Director::getInstance();
    for (auto _ : state) director->mainLoop(kFrame);
    state.SetItemsProcessed(state.iterations());
    state.counters["actions"] = static_cast<double>(director->actionManager()->actionCount());
    state.counters["timers"] = static_cast<double>(director->scheduler()->timerCount());
    director->reset();
}
BENCHMARK(BM_EngineSceneFrame);

void BM_EngineHeadlessRun1201s(benchmark::State& state) {
    int seconds = 0;
    for (auto _ : state) {
        const std::shared_ptr<int> clock = BuildScene();
        engine::Director* director = engine::Director::getInstance();
        // The scene entered in the build's frame; its timers count from the next one.
        for (int frame = 0; frame < 72060; ++frame) director->mainLoop(kFrame);
        seconds = *clock;
        director->reset();
    }
    state.counters["clock_ticks"] = seconds;  // 1201 when no time is lost
    state.counters["frames_per_s"] = benchmark::Counter(72060.0 * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineHeadlessRun1201s)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
