// The stub's command line and the archive it finds in its own file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e::sfx {
namespace {

// Starts self-extractors built in a fresh sandbox and compares their whole output and exit code,
// so one extra or missing line fails the test. The tests vary the arguments, the bytes after the
// stub, and the name and permissions of the program's own file. The permission test needs another
// user, so RunUnprivileged forks, starts the stub itself and collects its output through a pipe.
TEST(SfxCommandLine, OnlyAnXOrCapitalXFirstExtracts) {
  struct Case {
    std::vector<std::string> args;
    bool extracts;
  };
  // Only the first argument decides, by its first character after leading blanks: "  x" and "xyz"
  // extract, while "-x" and y followed by x do not.
  const std::vector<Case> cases = {
      {{"x"}, true},    {{"X"}, true},       {{"  x"}, true}, {{"\tx"}, true}, {{"xyz"}, true},
      {{"Xtra"}, true}, {{"x", "y"}, true},  {{}, false},     {{""}, false},   {{"-x"}, false},
      {{"/x"}, false},  {{"y", "x"}, false}, {{"a"}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    Sandbox box;
    WriteSelfExtractor(box, "arch.exe", "", {StoredFile("A.TXT", "abc")});
    const RunResult r = box.Run(c.args, ".", box.Path("arch.exe"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, Banner("arch") + (c.extracts ? "\nA.TXT\n" : kHint));
    EXPECT_EQ(box.Exists("A.TXT"), c.extracts);
  }
}

TEST(SfxCommandLine, ArgumentWithoutCodePageFormEndsWithCodeOne) {
  Sandbox box;
  WriteSelfExtractor(box, "arch.exe", "", {StoredFile("A.TXT", "abc")});
  // The x alone would extract, yet the second argument is still checked, and its rejection comes
  // before any file is restored.
  const RunResult r = box.Run({"x", "日本"}, ".", box.Path("arch.exe"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, Banner("arch") + "Niedozwolona nazwa: 日本\n");
  EXPECT_FALSE(box.Exists("A.TXT"));
}

TEST(SfxCommandLine, OwnFileWithoutArchiveIsBad) {
  const std::string stub = StubBytes();
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The empty archive part is far shorter than 100 bytes, so the second case points past the end;
  // offset 0 points at the stub's own first bytes. Ten bytes into that part, the closing four-byte
  // length is not yet complete.
  const std::vector<Case> cases = {
      {"the stub alone", stub},
      {"trailer offset beyond the file", stub + ArchivePart(stub.size() + 100, "", {})},
      {"no start magic at the offset", stub + ArchivePart(0, "", {})},
      {"a trailer cut short",
       (stub + ArchivePart(stub.size(), "", {})).substr(0, stub.size() + 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.WriteFile("lonely.exe", c.bytes, 0, 0755);
    const RunResult r = box.Run({"x"}, ".", box.Path("lonely.exe"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, Banner("lonely") + "Zła paczka\n");
    // Without x the stub only shows the hint, archive or not.
    const RunResult hint = box.Run({}, ".", box.Path("lonely.exe"));
    EXPECT_EQ(hint.exitCode, 0);
    EXPECT_EQ(hint.out, Banner("lonely") + kHint);
  }
}

TEST(SfxCommandLine, BannerShowsTheProgramNameUpToItsFirstDot) {
  Sandbox box;
  WriteSelfExtractor(box, "Setup.v2.exe", "", {});
  const RunResult r = box.Run({}, ".", box.Path("Setup.v2.exe"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, Banner("Setup") + kHint);
}

// Runs `program` x as an unprivileged user (when the tests run as root), so that the
// permissions of its own file hold; returns the exit code and standard output.
RunResult RunUnprivileged(const std::string& program, const std::string& cwd) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // The group goes first: once setuid has given up root, setgid would be refused. Codes 125 to
    // 127 keep a failed setup apart from the stub's expected 1.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(program.c_str(), program.c_str(), "x", static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent holds a write end, read never reports the end of the output and the loop
  // would hang.
  close(out[1]);
  RunResult result;
  char buffer[4096];
  // Drained before waitpid, since a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    result.out.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(SfxCommandLine, OwnFileThatCannotBeReadCannotBeOpened) {
  SKIP_FOR_WINDOWS_PROGRAMS("permission bits");
  Sandbox box;
  // The other user must be able to enter the sandbox to start the program there.
  chmod(box.Dir().c_str(), 0755);
  WriteSelfExtractor(box, "arch.exe", "", {StoredFile("A.TXT", "abc")});
  chmod(box.Path("arch.exe").c_str(), 0711);  // may be run, not read
  const RunResult r = RunUnprivileged(box.Path("arch.exe"), box.Dir());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, Banner("arch") + "Nie mogę otworzyć paczki\n");
}

}  // namespace
}  // namespace zelt::e2e::sfx
