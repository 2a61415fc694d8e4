// The host-neutral part of the program's surroundings: the exit chain and break requests.
#include "fs/platform.h"

#include <atomic>
#include <cstdlib>

#include "fs/platform_host.h"

#ifdef ZELT_COVERAGE
extern "C" void __gcov_dump();
#endif

namespace zelt {
namespace {

ExitHandler exitHandler = nullptr;
std::atomic<bool> breakRequested{false};  // set by a signal handler or another thread
bool exiting = false;
int heldBreaks = 0;
int deferredExit = -1;  // an end asked for while breaks were held

}  // namespace

void NoteBreakRequest() { breakRequested.store(true); }

ExitHandler SetExitHandler(ExitHandler handler) {
  ExitHandler previous = exitHandler;
  exitHandler = handler;
  return previous;
}

ExitHandler CurrentExitHandler() { return exitHandler; }

void ExitProgram(int code) {
  if (!exiting) {
    exiting = true;
    // The handler reinstates the one before it; run the chain until it is empty.
    while (exitHandler != nullptr) {
      ExitHandler handler = exitHandler;
      handler();
      if (exitHandler == handler) exitHandler = nullptr;
    }
  }
#ifdef ZELT_COVERAGE
  __gcov_dump();  // _Exit runs no exit handlers, so the coverage build writes its counts here
#endif
  std::_Exit(code);
}

void CheckBreak() {
  if (breakRequested.load(std::memory_order_relaxed) && !exiting && heldBreaks == 0) {
    breakRequested.store(false);
    ExitProgram(kExitBreak);
  }
}

void HoldBreaks() { ++heldBreaks; }

void ReleaseBreaks() {
  if (heldBreaks == 0 || --heldBreaks != 0) return;
  if (deferredExit >= 0) ExitProgram(deferredExit);
  CheckBreak();
}

void ExitWhenAllowed(int code) {
  if (heldBreaks == 0) ExitProgram(code);
  if (deferredExit < 0) deferredExit = code;
}

}  // namespace zelt
