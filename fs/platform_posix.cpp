// The program's surroundings on POSIX: signals, the arguments, the program's own file.
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/auxv.h>
#endif

#include <climits>
#include <csignal>
#include <vector>

#include "fs/codepage.h"
#include "fs/command_tail.h"
#include "fs/host_path.h"
#include "fs/platform.h"
#include "fs/platform_host.h"

namespace zelt {
namespace {

extern "C" void NoteBreak(int) { NoteBreakRequest(); }

}  // namespace

void InitPlatform() {
  // A standard descriptor that the program was started without stays taken, by /dev/null opened
  // for reading: otherwise the next file opened (a new archive, an extracted file) would get its
  // number and the program's text would be written into it. Output to it then fails as to a
  // closed descriptor.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDONLY) != fd) break;
  struct sigaction action {};
  action.sa_handler = NoteBreak;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool BuildCommandTail(int argc, char** argv, const char** refused) {
  std::vector<std::optional<std::string>> words;
  for (int i = 1; i < argc; ++i) {
    auto word = Utf8ToCp852(argv[i]);
    if (word)
      for (char& c : *word)
        if (c == '/') c = '\\';
    words.push_back(std::move(word));
  }
  const std::size_t count = words.size();
  const std::size_t stop = JoinCommandTail(std::move(words));
  if (stop == count) return true;
  if (refused != nullptr) *refused = argv[stop + 1];
  return false;
}

std::string OwnProgramPath() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  std::string host;
  if (n > 0) host.assign(buffer.data(), static_cast<std::size_t>(n));
#ifdef AT_EXECFN
  // Without /proc (a root that holds nothing but a self-extracting archive), the name the
  // program was started by, which the kernel hands every program. The programs never change
  // their current directory, so a relative one still names the file.
  if (host.empty()) {
    // getauxval hands every value over as an integer, this one a pointer.
    const auto* started =
        reinterpret_cast<const char*>(getauxval(AT_EXECFN));  // NOLINT(performance-no-int-to-ptr)
    if (started != nullptr) host = started;
  }
#endif
  if (host.empty()) return {};
  if (auto path = FromHostPath(host)) return *path;
  return {};
}

}  // namespace zelt
