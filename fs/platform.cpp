#include "fs/platform.h"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "fs/codepage.h"
#include "fs/command_tail.h"
#include "fs/host_path.h"

namespace zelt {
namespace {

std::string commandTail = "\r";
ExitHandler exitHandler = nullptr;
volatile std::sig_atomic_t breakRequested = 0;
bool exiting = false;
int heldBreaks = 0;
int deferredExit = -1;  // an end asked for while breaks were held

extern "C" void NoteBreak(int) { breakRequested = 1; }

}  // namespace

void InitPlatform() {
  struct sigaction action{};
  action.sa_handler = NoteBreak;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool BuildCommandTail(int argc, char** argv, const char** refused) {
  commandTail.clear();
  for (int i = 1; i < argc; ++i) {
    auto word = Utf8ToCp852(argv[i]);
    if (!word) {
      if (refused != nullptr) *refused = argv[i];
      return false;
    }
    if (i > 1) commandTail += ' ';
    for (char& c : *word) {
      if (c == '/') c = '\\';
      if (c == ' ') c = kSpaceInWord;
      if (c == '\t') c = kTabInWord;
    }
    commandTail += *word;
  }
  commandTail += '\r';
  return true;
}

const std::string& CommandTail() { return commandTail; }

std::string OwnProgramPath() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  const std::string host(buffer.data(), static_cast<std::size_t>(n));
  if (auto path = FromHostPath(host)) return *path;
  return {};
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
  std::_Exit(code);
}

void CheckBreak() {
  if (breakRequested != 0 && !exiting && heldBreaks == 0) {
    breakRequested = 0;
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
