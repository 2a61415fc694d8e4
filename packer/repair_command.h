// Command r: a new archive beside a damaged or cut-off one, holding everything of it that can be
// saved; the old archive is only read.
#pragma once

namespace zelt {

void RepairCommand();

}  // namespace zelt
