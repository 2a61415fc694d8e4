// The DOS screen in the DOSBox tests: the copies of it that the DOS test tools write
// (tests/dos/screen_copy.h), and DOSBox in a window of its own on a virtual X display (Xvfb),
// where xdotool types into it and DOSBox takes its screenshots.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/dosbox.h"
#include "tests/e2e/harness.h"

extern char** environ;

namespace zelt::e2e {

// A copy of the screen: 80 x 25 cells of a character and an attribute byte, then the BIOS rows
// byte, the cursor's column and row, and the start and end lines of its shape.
struct DosScreen {
  static constexpr std::size_t kBytes = 80 * 25 * 2 + 5;
  std::string bytes;

  bool Valid() const { return bytes.size() == kBytes; }
  int RowsByte() const { return Byte(4000); }
  int CursorColumn() const { return Byte(4001); }
  int CursorRow() const { return Byte(4002); }
  bool CursorHidden() const { return (Byte(4003) & 0x20) != 0; }
  // The characters of a row, without the blanks at its end.
  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) text += bytes[(row * 80 + column) * 2];
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

 private:
  int Byte(std::size_t at) const { return static_cast<unsigned char>(bytes[at]); }
};

inline bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

inline bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

#define X_DISPLAY_ONLY()                                                         \
  if (!::zelt::e2e::HaveProgram("Xvfb") || !::zelt::e2e::HaveProgram("xdotool")) \
  GTEST_SKIP() << "needs Xvfb and xdotool"

// Xvfb on a display that it picks itself, and DOSBox in a window on it running the batch `lines`
// with `dir` of the sandbox as drive C, under a time limit, drawn by SDL's plain surface (there is
// no OpenGL); `config` goes after the usual configuration. Both stop when the object goes.
class DosBoxWindow {
 public:
  DosBoxWindow(const Sandbox& box, const std::string& dir, const std::vector<std::string>& lines,
               const std::string& config = "")
      : box_(box), dir_(dir) {
    std::string batch = "@echo off\r\n";
    for (const std::string& line : lines) batch += line + "\r\n";
    batch += "echo done > C:\\DONE.TXT\r\n";
    box.WriteFile(dir + "/RUN.BAT", batch);
    box.WriteFile("window.conf", std::string(kDosBoxConfig) + "[sdl]\noutput=surface\n" + config);
    // Xvfb writes its display's number to the pipe once it takes clients; no other program
    // holds the pipe open. Its descriptor there is a copy made in the child, above both ends,
    // so that it stays open through the exec.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    const int xvfbEnd = std::max(ready[0], ready[1]) + 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], xvfbEnd);
    xvfb_ = Spawn("exec Xvfb -displayfd " + std::to_string(xvfbEnd) +
                      " -screen 0 1024x768x24 >/dev/null 2>&1",
                  &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    // The number and its line end come in two writes; closing the pipe before the second would
    // end Xvfb.
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    dosbox_ = Spawn("cd " + box.Path(dir) + " && DISPLAY=" + display_ +
                    " SDL_AUDIODRIVER=dummy exec timeout 60 dosbox -conf " +
                    box.Path("window.conf") + " -c 'mount c " + box.Path(dir) +
                    "' -c 'c:' -c 'call RUN.BAT' -c 'exit' >/dev/null 2>&1");
    WaitUntil(
        [&] {
          window_ = Output("xdotool search --class dosbox 2>/dev/null | head -1");
          return !window_.empty();
        },
        20);
  }
  ~DosBoxWindow() {
    Stop(dosbox_);
    Stop(xvfb_);
  }
  DosBoxWindow(const DosBoxWindow&) = delete;
  DosBoxWindow& operator=(const DosBoxWindow&) = delete;

  bool Started() const { return !window_.empty(); }
  // Keys as xdotool names them ("ctrl+c", "Return"), sent to DOSBox's window.
  void Key(const std::string& keys) const {
    Output("xdotool key --window " + window_ + " " + keys + " 2>/dev/null");
  }
  // Waits until the batch has ended, then stops DOSBox and Xvfb; false when it did not end.
  bool Finish() {
    const bool ended = WaitUntil([&] { return box_.Exists(dir_ + "/DONE.TXT"); }, 60);
    Stop(dosbox_);
    Stop(xvfb_);
    return ended;
  }

 private:
  static pid_t Spawn(const std::string& shell,
                     const posix_spawn_file_actions_t* actions = nullptr) {
    pid_t pid = -1;
    const char* argv[] = {"/bin/sh", "-c", shell.c_str(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", actions, nullptr, const_cast<char**>(argv), environ) != 0)
      return -1;
    return pid;
  }
  static void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  std::string Output(const std::string& command) const {
    std::string text;
    if (FILE* p = popen(("DISPLAY=" + display_ + " " + command).c_str(), "r")) {
      char buffer[256];
      for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
      pclose(p);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  const Sandbox& box_;
  std::string dir_;
  std::string display_;
  std::string window_;
  pid_t xvfb_ = -1;
  pid_t dosbox_ = -1;
};

}  // namespace zelt::e2e
