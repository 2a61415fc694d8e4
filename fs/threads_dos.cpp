// A DOS program has one thread: the packer always takes the sequential path, whatever the
// environment says.
#include "fs/threads.h"

namespace zelt {

unsigned ThreadsToUse() { return 1; }

}  // namespace zelt
