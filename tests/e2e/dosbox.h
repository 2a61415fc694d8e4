// Running DOS programs in DOSBox for the tests: the DOS programs' directory (ZELT_DOS_BIN_DIR,
// set by scripts/test-dos.sh) and a headless run of a batch under a time limit.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace zelt::e2e {

#define DOS_PROGRAMS_ONLY() \
  if (DosBinDir().empty()) GTEST_SKIP() << "needs the DOS programs (ZELT_DOS_BIN_DIR)"

inline std::string DosBinDir() {
  const char* dir = std::getenv("ZELT_DOS_BIN_DIR");
  return dir != nullptr ? dir : "";
}

inline std::string DosProgram(const std::string& name) { return DosBinDir() + "/" + name; }

// Code page 852 to UTF-8, through iconv, with DOS line ends made "\n".
inline std::string FromCp852(const std::string& bytes, const std::string& scratch) {
  { std::ofstream(scratch, std::ios::binary) << bytes; }
  std::string text;
  if (FILE* p = popen(("iconv -f CP852 -t UTF-8 " + scratch).c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    pclose(p);
  }
  std::filesystem::remove(scratch);
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  return lines;
}

// No sound, the fastest emulation; started with the dummy video driver, so nothing is shown.
inline constexpr const char* kDosBoxConfig =
    "[dosbox]\nmachine=svga_s3\nmemsize=16\n[cpu]\ncore=normal\ncycles=max\n"
    "[mixer]\nnosound=true\n[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
    "[speaker]\npcspeaker=false\ntandy=off\n[midi]\nmpu401=none\n"
    "[serial]\nserial1=disabled\nserial2=disabled\n";

// Runs the batch `lines` headless with `dir` of the sandbox as drive C and its current
// directory; the programs' output goes to the screen. DOSBox shows the host's file times in the
// local time of its process: UTC, as for the POSIX programs the harness runs. False when DOSBox
// did not get to the end of the batch within `seconds`.
inline bool RunBatchInDosBox(const Sandbox& box, const std::string& dir,
                             const std::vector<std::string>& lines, int seconds = 60) {
  std::string batch = "@echo off\r\n";
  for (const std::string& line : lines) batch += line + "\r\n";
  batch += "echo done > C:\\DONE.TXT\r\n";
  box.WriteFile(dir + "/RUN.BAT", batch);
  box.WriteFile("dosbox.conf", kDosBoxConfig);
  const std::string shell =
      "cd " + box.Path(dir) + " && TZ=UTC SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " +
      std::to_string(seconds) + " dosbox -conf " + box.Path("dosbox.conf") + " -c 'mount c " +
      box.Path(dir) + "' -c 'c:' -c 'call RUN.BAT' -c 'exit' >/dev/null 2>&1";
  std::system(shell.c_str());
  return box.Exists(dir + "/DONE.TXT");
}

// RC.BAT in `dir`: "call RC.BAT R1.TXT" right after a command of a batch writes that command's
// exit code as text into R1.TXT (the code stands through the call). A ladder of errorlevel tests
// from 255 down, since DOS makes a redirection's file before it tests the condition.
inline void WriteExitCodeBatch(const Sandbox& box, const std::string& dir) {
  std::string batch = "@echo off\r\n";
  for (int code = 255; code >= 0; --code)
    batch += "if errorlevel " + std::to_string(code) + " goto L" + std::to_string(code) + "\r\n";
  for (int code = 255; code >= 0; --code)
    batch +=
        ":L" + std::to_string(code) + "\r\necho " + std::to_string(code) + "> %1\r\ngoto end\r\n";
  box.WriteFile(dir + "/RC.BAT", batch + ":end\r\n");
}

// The exit code that RC.BAT wrote into `file`; -1 when it wrote none.
inline int ExitCodeIn(const Sandbox& box, const std::string& file) {
  return box.Exists(file) ? std::atoi(box.ReadFile(file).c_str()) : -1;
}

}  // namespace zelt::e2e
