// The clock on DOS: the BIOS tick count at 0040:006C, 18.2 ticks a second, which starts again
// from 0 at midnight; the count here goes on across midnight.
#include "console/clock_host.h"
#include "dos/dos.h"

namespace zelt {
namespace {

constexpr std::uint32_t kTicksPerDay = 0x1800B0;
std::uint32_t lastTicks = 0;
std::uint64_t days = 0;

std::uint64_t Ticks() {
  const std::uint32_t now = dos::FarLong(0x40, 0x6C);
  if (now < lastTicks) ++days;  // the counter went back: midnight passed
  lastTicks = now;
  return days * kTicksPerDay + now;
}

}  // namespace

// Rounded up, so that the tick count computed back from it is the BIOS count itself.
std::uint64_t HostMonotonicNanoseconds() { return (Ticks() * 5'000'000'000ull + 90) / 91; }

void HostSleep(std::uint32_t) {
  // Gives the time slice away where a multitasker offers it (int 2Fh 1680h), once per call.
  dos::Registers r;
  r.eax = 0x1680;
  dos::Interrupt(0x2F, r);
}

}  // namespace zelt
