#include "console/console_start.h"

#include <new>

#include "console/output.h"
#include "console/output_stream.h"
#include "console/output_stream_host.h"
#include "fs/codepage.h"
#include "fs/platform.h"

namespace zelt {
namespace {

ExitHandler belowConsole = nullptr;

// Held from the start for the report of exhausted memory: the line and the exit cleanup need a
// little memory of their own, and none is left when a request has failed.
constexpr std::size_t kReserveBytes = 1024;
char* reserve = nullptr;

void SendAtExit() {
  SetExitHandler(belowConsole);
  FlushOutput();
}

void OutOfMemory() {
  std::set_new_handler(nullptr);
  delete[] reserve;
  reserve = nullptr;
  WriteLine(Msg("Za mało pamięci"));
  ExitProgram(kExitOutOfMemory);
}

}  // namespace

void StartConsole() {
  belowConsole = SetExitHandler(SendAtExit);
  if (reserve == nullptr) reserve = new char[kReserveBytes];
  std::set_new_handler(OutOfMemory);
}

void RefuseArgument(const char* typed) {
  // The argument is shown as typed, whatever its bytes.
  WriteRaw(HostText(Msg("Niedozwolona nazwa: ")));
  WriteRaw(typed);
  WriteRaw("\n");
  ExitProgram(kExitError);
}

}  // namespace zelt
