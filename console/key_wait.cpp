#include "console/key_wait.h"

#include <time.h>

#include "console/clock.h"
#include "console/keyboard.h"
#include "console/output.h"
#include "fs/platform.h"

namespace zelt {

void WaitForKeyOrTicks(std::uint32_t ticks) {
  if (!OutputIsTerminal()) return;
  FlushOutput();
  const std::uint32_t start = TickCount();
  // Unsigned difference: a tick count that wrapped still measures the elapsed time.
  while (TickCount() - start < ticks) {
    if (TakeKey()) return;
    CheckBreak();
    const struct timespec pause = {0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace zelt
