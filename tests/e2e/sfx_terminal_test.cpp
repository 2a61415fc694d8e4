// The comment's pause on a terminal: the stub waits after the comment until a key, takes that
// key, and gives the terminal its mode back.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e::sfx {
namespace {

// Reads the terminal's output until `text` has appeared (or 10 s have passed).
bool ReadUntil(int master, const std::string& text, std::string& seen) {
  for (int waited = 0; seen.find(text) == std::string::npos;) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) {
      if ((waited += 100) >= 10000) return false;
      continue;
    }
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

TEST(SfxTerminal, CommentPauseEndsWithAKeyThatIsTakenAndTheModeComesBack) {
  SKIP_FOR_WINDOWS_PROGRAMS("a pseudo-terminal");
  Sandbox box;
  WriteSelfExtractor(box, "arch.exe", "", {Comment("Czekam na klawisz"), StoredFile("A.TXT", "a")});
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string program = box.Path("arch.exe");
  const std::string dir = box.Dir();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), "x", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  ASSERT_TRUE(ReadUntil(master, "Czekam na klawisz", seen)) << seen;
  // Still waiting a moment later: the pause lasts about ten seconds without a key.
  usleep(300 * 1000);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << seen;
  EXPECT_FALSE(box.Exists("A.TXT"));

  ASSERT_EQ(write(master, "k", 1), 1);
  ASSERT_TRUE(ReadUntil(master, "A.TXT", seen)) << seen;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(box.ReadFile("A.TXT"), "a");

  termios mode{};
  ASSERT_EQ(tcgetattr(slave, &mode), 0);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  // The key was the stub's: nothing is left for whoever reads the terminal next.
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &mode), 0);
  char left;
  EXPECT_EQ(read(slave, &left, 1), 0);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace zelt::e2e::sfx
