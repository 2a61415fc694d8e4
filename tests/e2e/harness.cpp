/*
 * Prepares files in a temporary directory, runs a program there as a child process and collects
 * what it printed and how it ended. The run methods of the sandbox differ only in the program, the
 * user, the limit or the signal they pass on; they meet in RunChild, which builds the child's
 * arguments and environment, forks, and reads both output pipes until they close. Which programs
 * run, and whether Wine starts them, is decided from one environment variable that is read again
 * at each call. Failures to set up a fixture or start the child are thrown in the parent, while
 * those after the fork show as exit codes.
 */
#include "tests/e2e/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace zelt::e2e {

namespace fs = std::filesystem;

bool WindowsPrograms() {
  // An empty value counts as unset, so the POSIX programs are run then too.
  const char* dir = std::getenv("ZELT_WINDOWS_BIN_DIR");
  return dir != nullptr && *dir != '\0';
}

std::string BinDir() {
  return WindowsPrograms() ? std::getenv("ZELT_WINDOWS_BIN_DIR") : ZELT_BIN_DIR;
}

std::string ProgramFile(const std::string& stem) {
  return BinDir() + "/" + stem + (WindowsPrograms() ? ".exe" : "");
}

std::string ZeltBinary() { return WindowsPrograms() ? ProgramFile("zelt") : ZELT_BINARY; }

std::string PosixZeltBinary() { return ZELT_BINARY; }

std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  // The struct counts years from 1900 and months from 0, so June 1999 is stored as 99 and 5.
  // timegm reads the fields as UTC, whatever time zone the test process has.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t);
}

Sandbox::Sandbox() {
  // mkdtemp writes the chosen name over the X's, so it needs a string of its own that may be
  // changed.
  std::string pattern = (fs::temp_directory_path() / "zelt-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

Sandbox::~Sandbox() {
  // Read-only directories made by a test must not stop the cleanup.
  std::error_code ec;
  // An entry is visited before the iterator descends into it, so the rights added here come in
  // time for the next step. Links are passed over because the change would reach their target,
  // which may lie outside the sandbox. The error codes keep a failure from throwing out of the
  // destructor.
  for (auto it = fs::recursive_directory_iterator(dir_, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(dir_, ec);
}

void Sandbox::WriteFile(const std::string& relative, const std::string& contents, std::time_t time,
                        std::optional<mode_t> mode) const {
  const fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  // The stream is closed by now; a flush after this point would replace the time set here with the
  // current one.
  if (time != 0) SetTime(relative, time);
  if (mode) chmod(path.c_str(), *mode);
}

void Sandbox::MakeDir(const std::string& relative) const { fs::create_directories(Path(relative)); }

void Sandbox::SetTime(const std::string& relative, std::time_t time) const {
  // Access and modification time both get the whole second. For a symbolic link the link's own
  // time is set, not its target's.
  struct timespec times[2] = {{time, 0}, {time, 0}};
  if (utimensat(AT_FDCWD, Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::runtime_error("cannot set time of " + relative);
}

std::string Sandbox::ReadFile(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Sandbox::Exists(const std::string& relative) const {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing still counts as existing.
  return lstat(Path(relative).c_str(), &st) == 0;
}

std::time_t Sandbox::TimeOf(const std::string& relative) const {
  struct stat st;
  if (stat(Path(relative).c_str(), &st) != 0) throw std::runtime_error("no " + relative);
  return st.st_mtime;
}

mode_t Sandbox::ModeOf(const std::string& relative) const {
  struct stat st;
  if (stat(Path(relative).c_str(), &st) != 0) throw std::runtime_error("no " + relative);
  // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644 becomes
  // 0644.
  return st.st_mode & 07777;
}

std::vector<std::string> Sandbox::List(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Path(relative)))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Runs one program to its end and returns its output and exit code. An empty trigger means that no
// signal is ever sent, and a negative fileSizeLimit that no limit is set.
RunResult RunChild(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::function<bool()>& trigger,
                   bool unprivileged = false, int signal = SIGINT, long long fileSizeLimit = -1) {
  // Everything the child needs is made before the fork: a test may run a thread of its own
  // beside the program (the race tests do), and a child of a threaded process may only make
  // calls that take no lock, so no allocation and no setenv after the fork.
  std::vector<std::string> environment;
  // Wine turns arguments and names on disk into the programs' UTF-16 by the locale's charset.
  const bool windowsLocale = WindowsPrograms();
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("TZ=") || (windowsLocale && entry.starts_with("LC_ALL="))) continue;
    environment.emplace_back(entry);
  }
  environment.emplace_back("TZ=UTC");
  if (windowsLocale) environment.emplace_back("LC_ALL=C.UTF-8");
  std::vector<char*> envp;
  // The pointers lead into the strings of the vector, so they are taken only after the last string
  // is added: growth could move them.
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  static char wine[] = "wine";
  // Only the POSIX packer itself, which the cross-checks run beside the Windows one, runs as
  // it is.
  const bool throughWine = WindowsPrograms() && program != PosixZeltBinary();
  if (throughWine) argv.push_back(wine);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The group goes first, since a process that has given up root may no longer change it. The
    // codes 124 to 127 tell which step of the start failed: limit, user, directory or exec.
    if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // Both the ignored signal and the limit outlast the exec. The limit concerns regular files, so
    // output to the pipes is still captured in full.
    if (fileSizeLimit >= 0) {
      // Ignored, the signal would end the program; so a write past the limit fails instead.
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {static_cast<rlim_t>(fileSizeLimit),
                                   static_cast<rlim_t>(fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    close(STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(errPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (throughWine) {
      execvpe("wine", argv.data(), envp.data());
    } else {
      execve(program.c_str(), argv.data(), envp.data());
    }
    _exit(127);
  }
  // While the parent held a write end, its reads would never meet the end of the output and the
  // loop below would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  bool interrupted = false;
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  // Both pipes are served together, so a child that fills one of them is not left blocked while
  // the parent waits on the other.
  while (open > 0) {
    // With a trigger the wait ends after 5 ms, so that the trigger is asked even when the child
    // prints nothing.
    if (poll(fds, 2, trigger ? 5 : -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed pipe has the descriptor -1, which poll skips. POLLHUP must count as well: a
      // child's end may come without POLLIN, and only the read that returns 0 closes the pipe.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
    }
    // At most one signal is sent. The child has not been waited for yet, so its pid cannot have
    // passed to another process.
    if (trigger && !interrupted && trigger()) {
      kill(pid, signal);
      interrupted = true;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by SIGINT, signal 2, gives 130.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.shown = result.out;
  if (WindowsPrograms() && program != PosixZeltBinary())
    for (char& c : result.out)
      if (c == '\\') c = '/';
  return result;
}

}  // namespace

RunResult Sandbox::Run(const std::vector<std::string>& args, const std::string& cwd,
                       const std::string& program) const {
  return RunChild(program.empty() ? ZeltBinary() : program, args, Path(cwd), {});
}

RunResult Sandbox::RunAsUnprivileged(const std::vector<std::string>& args,
                                     const std::string& cwd) const {
  // A copy inside the sandbox, so that the unprivileged user can reach the program wherever the
  // build lies.
  const std::string copy = Path(".zelt-unprivileged");
  fs::copy_file(ZeltBinary(), copy, fs::copy_options::overwrite_existing);
  chmod(copy.c_str(), 0755);
  RunResult result = RunChild(copy, args, Path(cwd), {}, true);
  // Removed before returning, so that a later listing of the sandbox does not show the copy.
  fs::remove(copy);
  return result;
}

RunResult Sandbox::RunWithFileSizeLimit(const std::vector<std::string>& args, long long bytes,
                                        const std::string& cwd, const std::string& program) const {
  return RunChild(program.empty() ? ZeltBinary() : program, args, Path(cwd), {}, false, SIGINT,
                  bytes);
}

RunResult Sandbox::RunInterrupted(const std::vector<std::string>& args,
                                  const std::function<bool()>& trigger, const std::string& cwd,
                                  int signal) const {
  return RunChild(ZeltBinary(), args, Path(cwd), trigger, false, signal);
}

RunResult Sandbox::RunHooked(const std::vector<std::string>& args, const std::string& change,
                             const std::string& cwd) const {
  // RunChild copies this process's environment, so the variable is set here for the one run and
  // taken away after it.
  setenv("ZELT_TEST_CHANGE", change.c_str(), 1);
  RunResult r = Run(args, cwd, ZELT_HOOKED_BINARY);
  unsetenv("ZELT_TEST_CHANGE");
  return r;
}

std::function<bool()> Sandbox::NewFileGrew(const std::string& dir, std::vector<std::string> known,
                                           std::uintmax_t bytes) const {
  // The returned function keeps a pointer to this sandbox, which must outlive it.
  return [this, dir, known = std::move(known), bytes] {
    for (const auto& name : List(dir))
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        std::error_code ec;
        // A file may vanish between the listing and this call. The size returned is then the
        // largest possible value, which would pass the comparison, so the error is checked after
        // it.
        if (std::filesystem::file_size(Path(dir + "/" + name), ec) > bytes && !ec) return true;
      }
    return false;
  };
}

}  // namespace zelt::e2e
