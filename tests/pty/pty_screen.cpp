/*
 * Runs the driver program on a pseudo-terminal or a pipe and collects what it writes. On the
 * terminal path a forked child owns the slave side, while the parent reads the master and passes
 * each chunk both to the raw log and to the emulator, whose callbacks record cursor visibility and
 * scrolled-off lines. No thread reads in the background: the screen advances only inside the wait
 * calls, or when a test feeds bytes itself. The pipe path is a separate function with its own
 * fork, read loop and deadline.
 */
#include "tests/pty/pty_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <utmp.h>

#include <chrono>
#include <stdexcept>

#include "fs/codepage.h"

namespace zelt::test {
namespace {

using Clock = std::chrono::steady_clock;

// An empty cell has 0 as its character and becomes a space, so gaps inside a row survive while
// trailing blanks are trimmed. For an all-blank row find_last_not_of gives npos, and npos + 1
// wraps to 0, which erases the whole text.
std::string CellsText(const VTermScreenCell* cells, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (cells[i].width == 0) continue;  // the right half of a wide character
    AppendUtf8(text, cells[i].chars[0] == 0 ? ' ' : cells[i].chars[0]);
  }
  return text.erase(text.find_last_not_of(' ') + 1);
}

// Called only in a forked child. execl returns only on failure, and _exit then ends the child
// without flushing stdio buffers or running exit handlers copied from the test process.
[[noreturn]] void RunDriver(const std::string& scene) {
  execl(ZELT_PTY_DRIVER, ZELT_PTY_DRIVER, scene.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// Death by a signal has no exit code and gives -1, the same value WaitExit returns on a timeout.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

PtyScreen::PtyScreen(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &PtyScreen::OnTermProp;
  callbacks_.sb_pushline = &PtyScreen::OnPushLine;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Reset comes after the callbacks are set, so that property changes it reports already reach
  // this object.
  vterm_screen_reset(screen_, 1);
}

PtyScreen::~PtyScreen() {
  // WaitExit sets child_ to -1 once the process is reaped; without this check kill(-1) would
  // signal every process the user may signal.
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  vterm_free(vt_);
}

void PtyScreen::Start(const std::string& scene, const char* term) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // The size is set as the pty opens, so the program finds the right dimensions from its first
  // query.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  // The terminal's own echo of control keys ("^C") would race with the program's output; the
  // screens checked here are the program's.
  termios mode{};
  tcgetattr(slave_, &mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  tcsetattr(slave_, TCSANOW, &mode);
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork");
  if (child_ == 0) {
    close(master_);
    // Starts a new session with the slave as controlling terminal and as standard input, output
    // and error. Ctrl-C typed on the master and the resize signal reach the program because of
    // this.
    if (login_tty(slave_) != 0) _exit(126);
    if (term != nullptr) {
      setenv("TERM", term, 1);
    } else {
      unsetenv("TERM");
    }
    RunDriver(scene);
  }
}

int PtyScreen::OnTermProp(VTermProp prop, VTermValue* value, void* self) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<PtyScreen*>(self)->cursorVisible_ = value->boolean;
  return 1;
}

int PtyScreen::OnPushLine(int columns, const VTermScreenCell* cells, void* self) {
  static_cast<PtyScreen*>(self)->scrollback_.push_back(CellsText(cells, columns));
  return 1;
}

// Bytes given here directly change the screen but not raw_, which holds only what the program
// wrote.
void PtyScreen::Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

// Waits up to timeoutMs for the first chunk only; later rounds poll with 0 and stop as soon as
// nothing is pending.
void PtyScreen::Pump(int timeoutMs) {
  pollfd fd{master_, POLLIN, 0};
  while (poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN) != 0) {
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    raw_.append(buffer, static_cast<std::size_t>(n));
    Feed({buffer, static_cast<std::size_t>(n)});
    timeoutMs = 0;  // take in what is there, then return
  }
}

bool PtyScreen::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the deadline, so a state reached by the last Pump still counts.
  // Each round waits at most 20 ms for output, which lets conditions that don't depend on output,
  // such as the child's exit, be noticed too.
  while (!done()) {
    if (Clock::now() > deadline) return false;
    Pump(20);
  }
  return true;
}

bool PtyScreen::WaitForRow(int row, std::string_view text, int timeoutMs) {
  return WaitUntil([&] { return Row(row) == text; }, timeoutMs);
}

// Output is pumped while waiting, since a program blocked on a full terminal buffer would never
// end. The last Pump takes in what was written between the previous read and the exit. After a
// timeout child_ stays set, leaving the destructor to kill and reap it.
int PtyScreen::WaitExit(int timeoutMs) {
  int status = 0;
  const bool ended =
      WaitUntil([&] { return waitpid(child_, &status, WNOHANG) == child_; }, timeoutMs);
  if (!ended) return -1;
  child_ = -1;
  Pump(0);
  return ExitCodeOf(status);
}

void PtyScreen::Type(std::string_view bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("write to pty");
}

void PtyScreen::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator changes size before the program is told, so whatever it draws in response is
  // interpreted at the new size.
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
}

std::string PtyScreen::Row(int row) const {
  std::vector<VTermScreenCell> cells(static_cast<std::size_t>(columns_));
  for (int column = 0; column < columns_; ++column)
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cells[static_cast<std::size_t>(column)]);
  return CellsText(cells.data(), columns_);
}

VTermPos PtyScreen::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos;
}

termios PtyScreen::InputMode() const {
  termios mode{};
  // Reads through the parent's own slave descriptor, which still works after the program has
  // ended.
  tcgetattr(slave_, &mode);
  return mode;
}

std::string PtyScreen::Dump() const {
  std::string out;
  for (int row = 0; row < rows_; ++row) out += std::to_string(row) + "|" + Row(row) + "\n";
  const VTermPos cursor = Cursor();
  out += "cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.col) +
         (cursorVisible_ ? " visible" : " hidden") + "\n";
  return out;
}

PipedRun RunPiped(const std::string& scene,
                  const std::function<void(pid_t, const std::string&)>& onOutput) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    setsid();  // no controlling terminal
    const int none = open("/dev/null", O_RDONLY);
    dup2(none, STDIN_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    RunDriver(scene);
  }
  // The parent must drop its write end, or read would never report end of file after the child
  // exits.
  close(fds[1]);
  PipedRun run;
  char buffer[4096];
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  pollfd fd{fds[0], POLLIN, 0};
  while (Clock::now() < deadline) {
    // A quiet 20 ms leads back to the deadline check, so a silent child can't hold the loop beyond
    // about 10 seconds.
    if (poll(&fd, 1, 20) <= 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
    if (onOutput) onOutput(child, run.output);
  }
  close(fds[0]);
  // A child past the deadline is killed first, as the waitpid below blocks until it ends; its exit
  // code then comes out as -1.
  if (Clock::now() >= deadline) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  run.exitCode = ExitCodeOf(status);
  return run;
}

}  // namespace zelt::test
