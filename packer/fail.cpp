/*
 * Prints a failing command's last line and exits; the status area closes first, so LineOpen is
 * asked only after that output is done.
 */
#include "packer/fail.h"

#include "console/output.h"
#include "console/output_stream.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/platform.h"

namespace zelt {

void EndWithError(std::string_view message, std::string_view name, std::string_view after) {
  CloseStatusArea();
  if (LineOpen()) WriteLine();
  WriteText(Msg(message));
  WriteName(name);
  WriteLine(Msg(after));
  ExitProgram(kExitError);
}

}  // namespace zelt
