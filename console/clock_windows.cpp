#include <windows.h>

#include "console/clock_host.h"

namespace zelt {

std::uint64_t HostMonotonicNanoseconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  const auto counts = static_cast<std::uint64_t>(now.QuadPart);
  const auto perSecond = static_cast<std::uint64_t>(frequency.QuadPart);
  // Split, so that the product cannot overflow however long the machine has run.
  return counts / perSecond * 1'000'000'000 + counts % perSecond * 1'000'000'000 / perSecond;
}

void HostSleep(std::uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace zelt
