// An interrupted stub leaves no partial file: the file being written goes with the exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e::sfx {
namespace {

// 32 768 bytes of 'z' in the RLE method: 254 runs of 129 and one of 2.
std::string RleBlockOfZ(bool first) {
  std::string packed;
  for (int i = 0; i < 254; ++i) packed += "\xFFz";
  packed += "\x80z";
  return Block(first ? Rle() : std::string(1, '\0'), 32768, packed);
}

// A new file is written under its own name and goes with the exit; a file that replaces an
// existing one is written under a temporary name, which goes, and the old file stays as it was.
TEST(SfxInterrupt, BreakWhileWritingDeletesThePartialFile) {
  SKIP_FOR_WINDOWS_PROGRAMS("breaks are sent as POSIX signals");
  constexpr int kBlocks = 1024;  // 32 MiB restored from half a megabyte
  std::string blocks;
  for (int i = 0; i < kBlocks; ++i) blocks += RleBlockOfZ(i == 0);
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "replacing a file" : "a new file");
    Sandbox box;
    box.MakeDir("run");
    if (existing) box.WriteFile("run/BIG.BIN", "old");
    WriteSelfExtractor(box, "arch.exe", "",
                       {StoredFile("FIRST.TXT", "first"),
                        BlockFile("BIG.BIN", std::uint32_t{32768} * kBlocks, blocks, 32768)});

    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, box.Path("run").c_str(), IN_CREATE), 0);
    const std::string program = box.Path("arch.exe");
    const std::string runDir = box.Path("run");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      if (chdir(runDir.c_str()) != 0) _exit(126);
      execl(program.c_str(), program.c_str(), "x", static_cast<char*>(nullptr));
      _exit(127);
    }

    // Interrupt as soon as the big file's output appears.
    bool interrupted = false;
    while (!interrupted) {
      struct pollfd p = {watch, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len > 0 ? event->name : "";
        if (existing ? name.rfind(".zelt-", 0) == 0 : name == "BIG.BIN") {
          kill(pid, SIGINT);
          interrupted = true;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    close(watch);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(interrupted);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(box.ReadFile("run/FIRST.TXT"), "first");
    if (existing) {
      EXPECT_EQ(box.ReadFile("run/BIG.BIN"), "old");
      EXPECT_EQ(box.List("run"), (std::vector<std::string>{"BIG.BIN", "FIRST.TXT"}));
    } else {
      EXPECT_EQ(box.List("run"), std::vector<std::string>{"FIRST.TXT"});
    }
  }
}

}  // namespace
}  // namespace zelt::e2e::sfx
