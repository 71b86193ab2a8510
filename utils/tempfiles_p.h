// Internals of the temporary-file names, reachable by tests that link the utils library.
#pragma once

#include <random>

namespace vq {

// The generator behind GetTempFileName's numbers, seeded once on first use.
std::mt19937& TempNameGenerator();

} // namespace vq
