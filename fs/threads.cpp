#include "fs/threads.h"

#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace zelt {
namespace {

unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace

unsigned ThreadsToUse() {
  if (const char* wanted = std::getenv("ZELT_THREADS"); wanted != nullptr && *wanted != '\0') {
    char* end = nullptr;
    const unsigned long value = std::strtoul(wanted, &end, 10);
    if (*end == '\0' && value >= 1 && wanted[0] != '-')
      return value > kMaxThreads ? kMaxThreads : static_cast<unsigned>(value);
  }
  const unsigned cores = UsableCores();
  return cores > kMaxThreads ? kMaxThreads : cores;
}

}  // namespace zelt
