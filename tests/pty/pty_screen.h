// A program run under a pseudo-terminal whose output feeds a terminal emulator (libvterm), so
// that tests can look at the screen the way a user would see it.
#pragma once
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::test {

class PtyScreen {
 public:
  PtyScreen(int rows, int columns);
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // Runs the screen driver with `scene` as its argument, its terminal this pty, and TERM set to
  // `term` (unset for nullptr).
  void Start(const std::string& scene, const char* term = "xterm");
  // Feeds the program's output to the emulator until `done` holds; false after `timeoutMs`.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
  bool WaitForRow(int row, std::string_view text, int timeoutMs = 10000);
  // Waits for the program to end and takes in all it wrote; its exit code, or -1.
  int WaitExit(int timeoutMs = 10000);

  void Type(std::string_view bytes);   // as keys on the terminal
  void Resize(int rows, int columns);  // the terminal and the emulator
  void Feed(std::string_view bytes);   // straight into the emulator

  std::string Row(int row) const;  // without trailing blanks
  VTermPos Cursor() const;
  bool CursorVisible() const { return cursorVisible_; }
  int Rows() const { return rows_; }
  const std::vector<std::string>& Scrollback() const { return scrollback_; }
  const std::string& Raw() const { return raw_; }
  termios InputMode() const;  // of the terminal, as the program left it
  std::string Dump() const;   // the screen, for failure messages

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* self);
  static int OnPushLine(int columns, const VTermScreenCell* cells, void* self);
  void Pump(int timeoutMs);

  int rows_;
  int columns_;
  int master_ = -1;
  int slave_ = -1;  // kept open, so that reading never fails when the program has ended
  pid_t child_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  std::vector<std::string> scrollback_;
  std::string raw_;
};

// The screen driver with standard output on a pipe and no terminal at all.
struct PipedRun {
  std::string output;
  int exitCode = -1;
};
// `onOutput` sees the output so far and may act on the process (e.g. signal it).
PipedRun RunPiped(const std::string& scene,
                  const std::function<void(pid_t, const std::string&)>& onOutput = {});

}  // namespace zelt::test
