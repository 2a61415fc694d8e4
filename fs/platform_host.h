// What the host's part of fs/platform.cpp tells the neutral part. Internal to fs/.
#pragma once

namespace zelt {

// Safe to call from a signal handler or from another thread.
void NoteBreakRequest();

}  // namespace zelt
