// What the host's part of fs/threads.cpp tells the neutral part. Internal to fs/.
#pragma once

namespace zelt {

// The cores the process may run on; 0 when the host cannot tell.
unsigned UsableCores();

}  // namespace zelt
