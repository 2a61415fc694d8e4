// How many threads the packer may use.
#pragma once

namespace zelt {

// ZELT_THREADS when it holds a whole number from 1 up (1 gives the plain sequential path), else
// the number of cores the process may run on. Never below 1 nor above kMaxThreads.
unsigned ThreadsToUse();

inline constexpr unsigned kMaxThreads = 256;

}  // namespace zelt
