#include "console/key_wait.h"

#include <chrono>
#include <thread>

#include "console/clock.h"
#include "console/keyboard.h"
#include "console/output_stream.h"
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
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace zelt
