#include "Random.h"

#include <cstdlib>
#include <optional>
#include <random>

namespace engine {
namespace {
// mt19937 is specified bit for bit by the standard, so a seed gives the same draws on every
// compiler and machine.
std::optional<std::mt19937>& seeded() {
    static std::optional<std::mt19937> generator;
    return generator;
}
}  // namespace

std::uint32_t random32() {
    auto& generator = seeded();
    if (generator) return static_cast<std::uint32_t>((*generator)());
    return arc4random();
}

void seedRandom(std::uint64_t seed) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    seeded().emplace(sequence);
}

void useSystemRandom() { seeded().reset(); }

}  // namespace engine
