// The console output's one call into the status area, on DOS. The stub never opens a status
// area; the packer's, drawn through the BIOS on the two bottom rows, is not built for DOS yet,
// so DOS text scrolls as DOS writes it and nothing needs redrawing first.
#include "console/status_row.h"

namespace zelt {

void BeforeScrollingText() {}

}  // namespace zelt
