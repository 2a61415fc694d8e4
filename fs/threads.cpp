/*
 * Takes the thread count from ZELT_THREADS or, failing that, from the host's core count, capped at
 * kMaxThreads.
 */
#include "fs/threads.h"

#include <cstdlib>

#include "fs/threads_host.h"

namespace zelt {

unsigned ThreadsToUse() {
  if (const char* wanted = std::getenv("ZELT_THREADS"); wanted != nullptr && *wanted != '\0') {
    char* end = nullptr;
    const unsigned long value = std::strtoul(wanted, &end, 10);
    // strtoul would wrap "-1" to a huge value, hence the test for a leading minus.
    if (*end == '\0' && value >= 1 && wanted[0] != '-')
      return value > kMaxThreads ? kMaxThreads : static_cast<unsigned>(value);
  }
  const unsigned cores = UsableCores();
  if (cores == 0) return 1;
  return cores > kMaxThreads ? kMaxThreads : cores;
}

}  // namespace zelt
