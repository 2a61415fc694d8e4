// Names that carry terminal controls, from an archive, from the disk and from the command line:
// every command shows them with '?' in place of each control character.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e {
namespace {

// "Erase the line, back to its start": a name that would hide itself and what came before it.
const std::string kStored = "a\x1b[2K\rb.txt";
const std::string kShown = "a?[2K?b.txt";

// No byte below 20h but the line end, and no 7Fh.
bool OnlyPrintable(const std::string& out) {
  for (char c : out) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\n') || b == 0x7F) return false;
  }
  return true;
}

std::string HostileArchive(const std::string& stub = "") {
  return Archive({Entry(kStored, "Archive", FileFields(1, 0x20, kJune1999) + '\0' + "x"),
                  Entry("d\x7f\\", "Archive", std::string(1, '\0')),
                  Entry("ok.txt", "Archive", FileFields(2, 0x20, kJune1999) + '\0' + "ok")},
                 "", stub);
}

TEST(HostileNames, EveryCommandShowsControlsAsQuestionMarks) {
  Sandbox box;
  box.WriteFile("arch.zel", HostileArchive());
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;  // pieces of the output
  } cases[] = {
      {{"l", "arch"}, {"\nd?/\n", "         1  15-06-99  12:30    " + kShown + "\n"}},
      {{"x", "arch", "out/"}, {"\n" + kShown + " <- Niedozwolona ścieżka!\n", "\nd?/\n"}},
      {{"e", "arch", "flat/"}, {"\n" + kShown + " <- Niedozwolona ścieżka!\n"}},
      {{"t", "arch"}, {"\n" + kShown + " <- Niedozwolona ścieżka!\n"}},
      {{"d", "arch", "a*.txt"}, {"\n" + kShown + "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const RunResult r = box.Run(c.args);
    for (const std::string& piece : c.expected)
      EXPECT_NE(r.out.find(piece), std::string::npos) << r.out;
    EXPECT_TRUE(OnlyPrintable(r.out)) << r.out;
  }

  // From the disk and from the command line.
  box.WriteFile("in/f\x1b]0;x\x07.txt", "f");
  const RunResult r = box.Run({"a", "new\x1b[H", "in"});
  EXPECT_NE(r.out.find("Tworzę paczkę new?[H.zel\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nin/f?]0;x?.txt <- Niedozwolona nazwa pliku!\n"), std::string::npos)
      << r.out;
  EXPECT_TRUE(OnlyPrintable(r.out)) << r.out;
}

TEST(HostileNames, TheStubShowsControlsAsQuestionMarks) {
  SKIP_FOR_WINDOWS_PROGRAMS("a program name with control characters");
  Sandbox box;
  box.MakeDir("run");
  const std::string stub = sfx::StubBytes();
  box.WriteFile("arch\x1b[2J.exe", HostileArchive(stub), 0, 0755);
  const RunResult r = box.Run({"x"}, "run", box.Path("arch\x1b[2J.exe"));
  EXPECT_EQ(r.out,
            sfx::Banner("arch?[2J") + "\n" + kShown + " <- Niedozwolona ścieżka!\nd?/\nok.txt\n");
  EXPECT_EQ(r.exitCode, 1);
}

}  // namespace
}  // namespace zelt::e2e
