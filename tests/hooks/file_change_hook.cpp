// Linked into a test build of the packer: changes a file, or sends the packer a signal, at a known
// point while a file is being read, so that the tests see a file change or a break at that point
// without any timing luck.
//
// ZELT_TEST_CHANGE="name|position|action": when a read of the file whose bound name ends with
// `name` reaches `position` or starts in the 2 MiB after it (more than the largest read the
// programs make, so one read always does), the action happens once, before that read (a read
// elsewhere, such as of an archive's trailer, does not count):
//   shrink:N  cuts the file to N bytes;
//   grow:N    appends N bytes;
//   touch     gives it another modification time, its bytes unchanged;
//   signal:N  sends the program the signal N (a break when it is 1, 2 or 15).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "fs/file.h"
#include "fs/host_path.h"

namespace {

std::string target;
std::int64_t position = 0;
std::string action;
bool fired = false;
constexpr std::int64_t kReach = 2 * 1024 * 1024;

void ChangeFile(zelt::File& file, std::size_t length) {
  const std::int64_t end = file.position + static_cast<std::int64_t>(length);
  const bool reaches = file.position >= position || end > position;
  if (fired || !reaches || file.position >= position + kReach || !file.name.ends_with(target))
    return;
  fired = true;
  const std::string host = zelt::ToHostPath(file.name);
  if (action.starts_with("shrink:")) {
    if (truncate(host.c_str(), std::stoll(action.substr(7))) != 0) std::abort();
  } else if (action.starts_with("grow:")) {
    const int fd = open(host.c_str(), O_WRONLY | O_APPEND);
    const std::string more(std::stoull(action.substr(5)), 'G');
    if (fd < 0 || write(fd, more.data(), more.size()) != static_cast<ssize_t>(more.size()))
      std::abort();
    close(fd);
  } else if (action.starts_with("signal:")) {
    raise(std::stoi(action.substr(7)));
  } else if (action == "touch") {
    const struct timespec times[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
    if (utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) std::abort();
  }
}

struct Install {
  Install() {
    const char* change = std::getenv("ZELT_TEST_CHANGE");
    if (change == nullptr) return;
    const std::string s(change);
    const std::size_t a = s.find('|'), b = s.find('|', a + 1);
    if (a == std::string::npos || b == std::string::npos) std::abort();
    target = s.substr(0, a);
    position = std::stoll(s.substr(a + 1, b - a - 1));
    action = s.substr(b + 1);
    zelt::readHook = ChangeFile;
  }
} install;

}  // namespace
