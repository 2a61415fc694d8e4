#include "console/key_wait.h"

#include "console/clock.h"
#include "console/clock_host.h"
#include "console/keyboard.h"
#include "console/output_stream.h"
#include "fs/platform.h"

namespace zelt {
namespace {

// A DOS program waits whatever its output goes to, as DOS programs do; elsewhere only a user at
// a terminal is waited for.
#ifdef ZELT_DOS
constexpr bool kWaitOnlyAtATerminal = false;
#else
constexpr bool kWaitOnlyAtATerminal = true;
#endif

}  // namespace

void WaitForKeyOrTicks(std::uint32_t ticks) {
  if (kWaitOnlyAtATerminal && !OutputIsTerminal()) return;
  FlushOutput();
  const std::uint32_t start = TickCount();
  // Unsigned difference: a tick count that wrapped still measures the elapsed time.
  while (TickCount() - start < ticks) {
    if (TakeKey()) return;
    CheckBreak();
    HostSleep(20);
  }
}

}  // namespace zelt
