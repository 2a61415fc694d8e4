// Commands not built yet end clearly instead of pretending to succeed.
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/platform.h"
#include "packer/commands.h"

namespace zelt {
namespace {
[[noreturn]] void NotYet() {
  WriteLine(Msg("Ta komenda nie jest jeszcze dostępna"));
  ExitProgram(kExitError);
}
}  // namespace

void DeleteCommand() { NotYet(); }
void ExtractCommand(char) { NotYet(); }

}  // namespace zelt
