#pragma once
// The random source: `arc4random()` from the C library, or a seeded generator for tests and
// `--seed`, so a seed reproduces a run.

#include <cstdint>

namespace engine {

std::uint32_t random32();
void seedRandom(std::uint64_t seed);  // from now on a deterministic sequence
void useSystemRandom();               // back to arc4random

}  // namespace engine
