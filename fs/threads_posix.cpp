// The cores a POSIX process may run on: its affinity mask where the host has one.
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "fs/threads_host.h"

namespace zelt {

unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

}  // namespace zelt
