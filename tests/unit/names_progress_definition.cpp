// Temporary: the progress counters are defined by console/progress.cpp, which is not merged yet.
// Drop this file when it is.
#include "console/progress.h"

namespace zelt {
ProgressCounters progress;
}  // namespace zelt
