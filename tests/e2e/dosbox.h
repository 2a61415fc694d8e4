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

// A program run of a batch: its command line and the DOS directory it runs in.
struct DosCommand {
  std::string line;
  std::string cwd = "\\";
};

// What a program run wrote, in UTF-8 with "\n" line ends, and its exit code (-1 when DOSBox did
// not come to it).
struct DosCommandRun {
  int exitCode = -1;
  std::string out;
};

// Runs `commands` one after another in one DOSBox start, with `dir` of the sandbox as drive C.
// Each one's output goes to a file, and its exit code is written as text by RC.BAT, a ladder of
// errorlevel tests from 255 down (a call keeps the errorlevel). The files are removed after.
// DOSBox is stopped after `seconds`.
inline std::vector<DosCommandRun> RunCommandsInDosBox(const Sandbox& box, const std::string& dir,
                                                      const std::vector<DosCommand>& commands,
                                                      int seconds = 60) {
  std::string ladder = "@echo off\r\n";
  for (int code = 255; code >= 0; --code)
    ladder += "if errorlevel " + std::to_string(code) + " goto L" + std::to_string(code) + "\r\n";
  for (int code = 255; code >= 0; --code)
    ladder +=
        ":L" + std::to_string(code) + "\r\necho " + std::to_string(code) + " > %1\r\ngoto end\r\n";
  box.WriteFile(dir + "/RC.BAT", ladder + ":end\r\n");
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string n = std::to_string(i);
    lines.push_back("cd " + commands[i].cwd);
    lines.push_back(commands[i].line + " > C:\\OUT" + n + ".TXT");
    lines.push_back("call C:\\RC.BAT C:\\RC" + n + ".TXT");
  }
  RunBatchInDosBox(box, dir, lines, seconds);
  std::vector<DosCommandRun> runs(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string out = dir + "/OUT" + std::to_string(i) + ".TXT";
    const std::string rc = dir + "/RC" + std::to_string(i) + ".TXT";
    if (box.Exists(rc)) runs[i].exitCode = std::atoi(box.ReadFile(rc).c_str());
    if (box.Exists(out)) runs[i].out = FromCp852(box.ReadFile(out), box.Path("cp852.txt"));
    std::filesystem::remove(box.Path(out));
    std::filesystem::remove(box.Path(rc));
  }
  for (const char* file : {"/RC.BAT", "/RUN.BAT", "/DONE.TXT"})
    std::filesystem::remove(box.Path(dir + file));
  return runs;
}

}  // namespace zelt::e2e
