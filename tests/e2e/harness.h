// Runs the built programs in a fresh temporary directory, as a script would: TZ=UTC, no
// terminal, standard input closed; captures standard output, standard error and the exit code.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelt::e2e {

struct RunResult {
  int exitCode = -1;  // 128 + signal when the program was killed
  // Standard output as the POSIX programs show it. The Windows programs show the system's '\\'
  // in names and paths, where the POSIX ones show '/': for them '\\' is turned into '/' here,
  // so that one expectation serves both; `shown` keeps what they printed.
  std::string out;
  std::string shown;
  std::string err;
};

// For a test whose fixture only a POSIX host has (permission bits, symbolic links, signals, a
// pseudo-terminal, POSIX paths): skipped when the Windows programs are under test.
#define SKIP_FOR_WINDOWS_PROGRAMS(why) \
  if (::zelt::e2e::WindowsPrograms()) GTEST_SKIP() << (why)

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }

  // Creates parent directories as needed. A time of 0 leaves the file's time as it is.
  void WriteFile(const std::string& relative, const std::string& contents, std::time_t time = 0,
                 std::optional<mode_t> mode = std::nullopt) const;
  void MakeDir(const std::string& relative) const;
  void SetTime(const std::string& relative, std::time_t time) const;
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  std::time_t TimeOf(const std::string& relative) const;
  mode_t ModeOf(const std::string& relative) const;
  std::vector<std::string> List(const std::string& relative = ".") const;  // sorted names

  // Runs `program` (default: the built zelt) with the arguments, in `cwd` relative to the
  // sandbox.
  RunResult Run(const std::vector<std::string>& args, const std::string& cwd = ".",
                const std::string& program = "") const;
  // The same as an unprivileged user when the tests run as root, so that permissions hold.
  RunResult RunAsUnprivileged(const std::vector<std::string>& args,
                              const std::string& cwd = ".") const;
  // The same with the size of every file it writes limited to `bytes` (a write past the limit
  // fails as on a full disk).
  RunResult RunWithFileSizeLimit(const std::vector<std::string>& args, long long bytes,
                                 const std::string& cwd = ".",
                                 const std::string& program = "") const;
  // The same, sending SIGINT (or `signal`) once `trigger` (polled every few milliseconds)
  // returns true.
  RunResult RunInterrupted(const std::vector<std::string>& args,
                           const std::function<bool()>& trigger, const std::string& cwd = ".",
                           int signal = SIGINT) const;
  // The same with the test build of the packer, whose hook makes `change` ("name|position|action")
  // happen while the program reads.
  RunResult RunHooked(const std::vector<std::string>& args, const std::string& change,
                      const std::string& cwd = ".") const;
  // A trigger for RunInterrupted: true once a file in `dir` that is none of `known` holds more
  // than `bytes`, i.e. the copy or partial file the program is writing has grown that far.
  std::function<bool()> NewFileGrew(const std::string& dir, std::vector<std::string> known,
                                    std::uintmax_t bytes) const;

 private:
  std::string dir_;
};

// The banner every packer run starts with.
inline const std::string kBanner = "\nPaker plików  *  wersja " ZELT_VERSION "\n\n";

// 1999-06-15 12:30:00 UTC and friends.
std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second);

// The programs under test: those of this build, or, when ZELT_WINDOWS_BIN_DIR names the
// directory of the Windows build, zelt.exe and zeltsfx.exe there, each run started through Wine.
bool WindowsPrograms();
std::string ZeltBinary();
std::string BinDir();
// The packer of this (POSIX) build, whichever programs are under test.
std::string PosixZeltBinary();
// A program's file name in BinDir(): "zeltsfx" or "zeltsfx.exe".
std::string ProgramFile(const std::string& stem);

}  // namespace zelt::e2e
