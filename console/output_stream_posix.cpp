// Standard output and input on POSIX.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "console/output_stream_host.h"
#include "fs/codepage.h"

namespace zelt {

std::string HostText(std::string_view cp852) { return Cp852ToUtf8(cp852); }

// A write may take only part of the bytes, so the loop goes on from `done`; empty input succeeds
// without a call.
bool HostWriteOutput(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    // Interrupted by a signal before any byte went out: try again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool HostOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

bool HostTerminalTakesControl() {
  const char* term = std::getenv("TERM");
  // The null test comes first: the others read the string.
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

bool HostInputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

}  // namespace zelt
