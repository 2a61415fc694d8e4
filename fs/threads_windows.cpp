// The cores a Windows process may run on: the processors of its affinity mask.
#include <bit>
#include <cstdint>
#include <thread>

#include "fs/threads_host.h"
#include "fs/windows_api.h"

namespace zelt {

unsigned UsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
  return std::thread::hardware_concurrency();
}

}  // namespace zelt
