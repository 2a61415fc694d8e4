#include "packer/driver.h"

#include "console/output.h"
#include "fs/codepage.h"
#include "fs/platform.h"

namespace zelt {

void Main(int argc, char** argv) {
  if (!InitPlatform(argc, argv)) ExitProgram(kExitError);
  WriteLine();
  WriteLine(Msg("Paker plików  *  wersja 6.14"));
  WriteLine();
  ExitProgram(kExitOk);
}

}  // namespace zelt
