// The host-neutral part of the program's surroundings: the exit chain, break requests and
// memory exhaustion.
#include "fs/platform.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "console/output.h"
#include "fs/codepage.h"
#include "fs/platform_host.h"

namespace zelt {
namespace {

ExitHandler exitHandler = nullptr;
std::atomic<bool> breakRequested{false};
bool exiting = false;

}  // namespace

void NoteBreakRequest() { breakRequested.store(true); }

void OutOfMemory() {
  std::set_new_handler(nullptr);
  WriteLine(Msg("Za mało pamięci"));
  ExitProgram(kExitOutOfMemory);
}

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
  FlushOutput();
  std::_Exit(code);
}

void CheckBreak() {
  if (breakRequested.load(std::memory_order_relaxed) && !exiting) {
    breakRequested.store(false);
    ExitProgram(kExitBreak);
  }
}

}  // namespace zelt
