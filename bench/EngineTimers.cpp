// What timers cost: scheduling 10,000 timers (10 keys on each of 1,000 nodes, and all on one
// node) and firing them in one frame, then cancelling them. Run with
// --benchmark_counters_tabular=true.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace {

constexpr int kTimers = 10000;

void Run(benchmark::State& state, int perNode) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60);
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < kTimers / perNode; ++i) {
        engine::Node* node = engine::Node::create();
        scene->addChild(node);
        nodes.push_back(node);
    }
    std::vector<std::string> keys;
    for (int k = 0; k < perNode; ++k) keys.push_back("timer" + std::to_string(k));
    long fired = 0;
    for (auto _ : state) {
        for (engine::Node* node : nodes)
            for (const std::string& key : keys) node->schedule(key, [&fired](float) { ++fired; });
        director->mainLoop(1.0f / 60);  // scheduled between frames: every timer fires in this one
        for (engine::Node* node : nodes) node->unscheduleAllCallbacks();
    }
    state.SetItemsProcessed(state.iterations() * kTimers);
    state.counters["fired_per_round"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
    director->reset();
}

void BM_EngineTimers10kOn1000Nodes(benchmark::State& state) { Run(state, 10); }
void BM_EngineTimers10kOnOneNode(benchmark::State& state) { Run(state, kTimers); }
BENCHMARK(BM_EngineTimers10kOn1000Nodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTimers10kOnOneNode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
