// The Windows programs beside the POSIX ones: the same tree gives the same archive bytes, each
// extracts the other's archives, and what the Windows host does its own way (letter case of
// names, the read-only attribute, the DOS presentation). Run only when the Windows programs are
// under test (ZELT_WINDOWS_BIN_DIR, through Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

#define WINDOWS_PROGRAMS_ONLY() \
  if (!WindowsPrograms()) GTEST_SKIP() << "needs the Windows programs (ZELT_WINDOWS_BIN_DIR)"

const std::time_t kJune = UtcTime(2003, 6, 15, 12, 30, 0);

// Names with Polish letters, a subdirectory, an empty directory, packable and unpackable data,
// and a read-only file; every file with a fixed time.
const std::vector<std::pair<std::string, std::string>> kTree = {
    {"tree/Zażółć gęślą jaźń.txt", Text(5000)},
    {"tree/random.bin", Random(40000, 7)},
    {"tree/sub/ŁÓDŹ.TXT", Text(70000)},
    {"tree/sub/empty.dat", ""},
    {"tree/runs.dat", std::string(30000, 'x') + Text(3000)},
};

void WriteTree(const Sandbox& box, const std::string& root = "") {
  for (const auto& [name, bytes] : kTree) box.WriteFile(root + name, bytes, kJune, 0644);
  box.MakeDir(root + "tree/hollow");
  box.WriteFile(root + "tree/read-only.txt", "keep me", kJune, 0444);
}

void ExpectTree(const Sandbox& box, const std::string& root) {
  for (const auto& [name, bytes] : kTree) {
    ASSERT_TRUE(box.Exists(root + "/" + name)) << root << "/" << name;
    EXPECT_TRUE(box.ReadFile(root + "/" + name) == bytes) << root << "/" << name;
    EXPECT_EQ(box.TimeOf(root + "/" + name), kJune) << root << "/" << name;
  }
  EXPECT_TRUE(box.Exists(root + "/tree/hollow"));
  EXPECT_EQ(box.ReadFile(root + "/tree/read-only.txt"), "keep me");
  EXPECT_EQ(box.ModeOf(root + "/tree/read-only.txt") & 0222, 0u) << "the read-only attribute";
}

TEST(WindowsHost, TheSameTreeGivesTheSameArchiveBytesAsThePosixProgram) {
  WINDOWS_PROGRAMS_ONLY();
  for (const std::string method : {"", "-m0", "-mr", "-ml4", "-ml8", "-b1"}) {
    SCOPED_TRACE(method);
    Sandbox box;
    WriteTree(box);
    std::vector<std::string> args = {"a", "win", "tree"};
    if (!method.empty()) args.insert(args.begin() + 1, method);
    const RunResult windows = box.Run(args);
    ASSERT_EQ(windows.exitCode, 0) << windows.out;
    args[args.size() - 2] = "posix";
    const RunResult posix = box.Run(args, ".", PosixZeltBinary());
    ASSERT_EQ(posix.exitCode, 0) << posix.out;
    const std::string archive = box.ReadFile("win.zel");
    EXPECT_TRUE(archive == box.ReadFile("posix.zel")) << "the archives differ";
    // The read-only file is stored with its attribute: 01 read-only, 20 archive.
    EXPECT_NE(archive.find(Counted("tree\\read-only.txt")), std::string::npos);
    EXPECT_NE(archive.find(Field("MsAttr", std::string(1, '\x21'))), std::string::npos);
    // The lines name the files with the system's separator, the Windows way.
    EXPECT_NE(windows.shown.find("\ntree\\sub\\ŁÓDŹ.TXT\n"), std::string::npos) << windows.shown;
  }
}

TEST(WindowsHost, EachProgramExtractsTheOthersArchives) {
  WINDOWS_PROGRAMS_ONLY();
  Sandbox box;
  WriteTree(box);
  ASSERT_EQ(box.Run({"a", "-ml4", "win", "tree"}).exitCode, 0);
  ASSERT_EQ(box.Run({"a", "-ml4", "posix", "tree"}, ".", PosixZeltBinary()).exitCode, 0);
  box.MakeDir("by-posix");
  box.MakeDir("by-windows");
  RunResult r = box.Run({"x", "../win"}, "by-posix", PosixZeltBinary());
  EXPECT_EQ(r.exitCode, 0) << r.out;
  ExpectTree(box, "by-posix");
  r = box.Run({"x", "../posix"}, "by-windows");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  ExpectTree(box, "by-windows");
  // e: the names without their paths, through the Windows program.
  box.MakeDir("flat");
  r = box.Run({"e", "../posix"}, "flat");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(box.ReadFile("flat/ŁÓDŹ.TXT") == Text(70000));
  EXPECT_TRUE(box.ReadFile("flat/random.bin") == Random(40000, 7));
}

TEST(WindowsHost, ASelfExtractingArchiveMadeWithTheStubExtractsItselfElsewhere) {
  WINDOWS_PROGRAMS_ONLY();
  Sandbox box;
  WriteTree(box);
  const RunResult made = box.Run({"a", "arch", "-szeltsfx", "tree"});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  const std::string exe = box.ReadFile("arch.exe");
  EXPECT_EQ(exe.substr(0, 2), "MZ");  // a Windows program in front
  box.WriteFile("elsewhere/copy.exe", exe, 0, 0755);
  const RunResult r = box.Run({"x"}, "elsewhere", box.Path("elsewhere/copy.exe"));
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out.rfind("\ncopy - samorozpakowująca się paczka\n", 0), 0u) << r.out;
  ExpectTree(box, "elsewhere");
}

// The POSIX packer makes a self-extracting program for Windows with the Windows stub copy that
// the POSIX build places beside it.
TEST(WindowsHost, ThePosixPackerMakesAWindowsSelfExtractingProgramWithZeltwin) {
  WINDOWS_PROGRAMS_ONLY();
  Sandbox box;
  WriteTree(box);
  const RunResult made = box.Run({"a", "-szeltwin", "setup", "tree"}, ".", PosixZeltBinary());
  ASSERT_EQ(made.exitCode, 0) << made.out;
  const std::string exe = box.ReadFile("setup.exe");
  EXPECT_EQ(exe.substr(0, 2), "MZ");
  box.WriteFile("elsewhere/setup.exe", exe, 0, 0755);
  const RunResult r = box.Run({"x"}, "elsewhere", box.Path("elsewhere/setup.exe"));
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out.rfind("\nsetup - samorozpakowująca się paczka\n", 0), 0u) << r.out;
  ExpectTree(box, "elsewhere");
}

TEST(WindowsHost, ANameThatDiffersOnlyInCaseUpdatesTheSameEntry) {
  WINDOWS_PROGRAMS_ONLY();
  Sandbox box;
  box.WriteFile("d/Notes.TXT", "old text", kJune, 0644);
  ASSERT_EQ(box.Run({"a", "arch", "d"}).exitCode, 0);
  std::filesystem::remove(box.Path("d/Notes.TXT"));
  box.WriteFile("d/notes.txt", "the new text", kJune + 3600, 0644);
  const RunResult r = box.Run({"a", "arch", "d"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const RunResult listed = box.Run({"l", "arch"});
  EXPECT_EQ(listed.out.find("otes.", listed.out.find("otes.") + 1), std::string::npos)
      << "one entry only:\n"
      << listed.out;
  box.MakeDir("out");
  box.Run({"x", "../arch"}, "out");
  const std::vector<std::string> restored = box.List("out/d");
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(box.ReadFile("out/d/" + restored[0]), "the new text");
  // The POSIX disk tells the two names apart: two entries there.
  box.WriteFile("d/Notes.TXT", "old text", kJune, 0644);
  ASSERT_EQ(box.Run({"a", "posix", "d"}, ".", PosixZeltBinary()).exitCode, 0);
  const std::string posix = box.ReadFile("posix.zel");
  EXPECT_NE(posix.find(Counted("d\\Notes.TXT")), std::string::npos);
  EXPECT_NE(posix.find(Counted("d\\notes.txt")), std::string::npos);
}

TEST(WindowsHost, PathsLongerThanMaxPathArePackedAndRestored) {
  WINDOWS_PROGRAMS_ONLY();
  Sandbox box;
  // The work happens deep down, so that the full paths pass 260 characters while the stored
  // names stay short.
  std::string work = "w";
  for (int i = 0; i < 5; ++i) work += "/" + std::string(45, static_cast<char>('a' + i));
  const std::string name = "tree/" + std::string(40, 'x') + "/file.txt";
  box.WriteFile(work + "/" + name, Text(2000), kJune, 0644);
  box.MakeDir(work + "/out");
  ASSERT_GT(box.Path(work + "/out/" + name).size(), 300u);
  RunResult r = box.Run({"a", "arch", "tree"}, work);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  r = box.Run({"x", "../arch"}, work + "/out");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(box.ReadFile(work + "/out/" + name) == Text(2000));
}

TEST(WindowsHost, TheArchiveIsNotPackedIntoItselfWhateverTheCaseOfItsName) {
  WINDOWS_PROGRAMS_ONLY();
  Sandbox box;
  box.WriteFile("a.txt", "a", kJune, 0644);
  ASSERT_EQ(box.Run({"a", "arch", "a.txt"}).exitCode, 0);
  const RunResult r = box.Run({"a", "ARCH.ZEL"});  // the current directory, the archive in it
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const std::string archive = box.ReadFile("arch.zel");
  EXPECT_EQ(archive.find(Counted("arch.zel")), std::string::npos) << r.out;
  EXPECT_NE(archive.find(Counted("a.txt")), std::string::npos);
}

TEST(WindowsHost, ARestoredReadOnlyFileKeepsItsAttribute) {
  WINDOWS_PROGRAMS_ONLY();
  Sandbox box;
  box.WriteFile("ro.txt", "first", kJune, 0444);
  ASSERT_EQ(box.Run({"a", "arch", "ro.txt"}).exitCode, 0);
  box.MakeDir("out");
  RunResult r = box.Run({"x", "../arch"}, "out");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(box.ReadFile("out/ro.txt"), "first");
  EXPECT_EQ(box.ModeOf("out/ro.txt") & 0222, 0u);
  EXPECT_EQ(box.TimeOf("out/ro.txt"), kJune);
}

// The attribute letters that the host's own "attrib" shows for a file.
std::string AttributeLetters(const Sandbox& box, const std::string& dir, const std::string& name) {
  const RunResult r = box.Run({"/c", "attrib", name}, dir, "cmd");
  return r.out.substr(0, r.out.find(':') == std::string::npos ? 0 : r.out.find(':') - 1);
}

TEST(WindowsHost, TheSystemAttributeIsStoredAndRestored) {
  WINDOWS_PROGRAMS_ONLY();
  Sandbox box;
  box.WriteFile("s.txt", "system file", kJune, 0644);
  box.Run({"/c", "attrib", "+s", "s.txt"}, ".", "cmd");
  // Wine keeps the bit in an extended attribute of the file, which not every file system holds.
  if (AttributeLetters(box, ".", "s.txt").find('S') == std::string::npos)
    GTEST_SKIP() << "this file system keeps no system attribute for Wine";
  ASSERT_EQ(box.Run({"a", "arch", "s.txt"}).exitCode, 0);
  EXPECT_NE(box.ReadFile("arch.zel").find(Field("MsAttr", std::string(1, '\x24'))),
            std::string::npos);  // 20 archive, 04 system
  box.MakeDir("out");
  ASSERT_EQ(box.Run({"x", "../arch"}, "out").exitCode, 0);
  EXPECT_NE(AttributeLetters(box, "out", "s.txt").find('S'), std::string::npos);
  EXPECT_EQ(box.ReadFile("out/s.txt"), "system file");
}

TEST(WindowsHost, OptionsTakeBothSwitchesAndTheUsageIsTheDosText) {
  WINDOWS_PROGRAMS_ONLY();
  Sandbox box;
  box.WriteFile("f.txt", Text(3000), kJune, 0644);
  ASSERT_EQ(box.Run({"a", "/m0", "slash", "f.txt"}).exitCode, 0);
  ASSERT_EQ(box.Run({"a", "-m0", "dash", "f.txt"}).exitCode, 0);
  EXPECT_TRUE(box.ReadFile("slash.zel") == box.ReadFile("dash.zel"));
  EXPECT_EQ(box.ReadFile("slash.zel").find("Comp"), std::string::npos);  // stored: -m0 held
  // A word that is not an option takes '/' as a separator too.
  box.WriteFile("sub/g.txt", "g", kJune, 0644);
  RunResult r = box.Run({"a", "mixed", "sub/g.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(box.ReadFile("mixed.zel").find(Counted("sub\\g.txt")), std::string::npos);

  r = box.Run({"a", "/q", "arch"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.shown, kBanner + "Zły parametr: /q\n");
  r = box.Run({});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.shown.find("  zelt komenda paczka[.zel] [gdzie-rozpakować\\] [pliki] [/opcje]\n"),
            std::string::npos)
      << r.shown;
  r = box.Run({"?"});
  EXPECT_NE(r.shown.find("  /x<pliki>      - bez tych plików\n"), std::string::npos) << r.shown;
  EXPECT_NE(r.shown.find("  PATH\\*.txt         - tylko z danego katalogu\n"), std::string::npos);
  EXPECT_NE(r.shown.find("  d - skasowanie paczki / plików z paczki\n"), std::string::npos);
}

// Stored names that the Windows host cannot hold as files: each is refused with its line, and
// nothing goes to a device or into another file of a name the system would cut it to.
TEST(WindowsHost, DeviceNamesAndVanishingEndsAreRefusedInEveryExtraction) {
  WINDOWS_PROGRAMS_ONLY();
  const std::vector<std::string> refused = {
      "NUL",    "nul.txt",  "NUL.", "NUL ", "CON",          "aux.c",       "com1",       "LPT9.txt",
      "CONIN$", "clock$.x", "a.",   "a ",   "sub\\NUL.log", "sub.\\f.txt", "sub \\g.txt"};
  std::vector<std::string> entries;
  std::string lines;
  for (const std::string& name : refused) {
    entries.push_back(
        Entry(name, "Archive", FileFields(4, 0x20, kJune1999) + std::string(1, '\0') + "data"));
    std::string shown = name;
    for (char& c : shown)
      if (c == '\\') c = '/';
    lines += shown + " <- Niedozwolona ścieżka!\n";
  }
  entries.push_back(Entry("a", "Archive", FileFields(2, 0x20, kJune1999) + '\0' + "ok"));
  Sandbox box;
  box.WriteFile("arch.zel", Archive(entries));
  sfx::WriteSelfExtractor(box, "arch.exe", "", entries);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string program;
  } runs[] = {{"x", {"x", "../arch.zel"}, ""},
              {"e", {"e", "../arch.zel"}, ""},
              {"stub", {"x"}, box.Path("arch.exe")}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    const std::string dir = std::string("out-") + run.what;
    box.MakeDir(dir);
    const RunResult r = box.Run(run.args, dir, run.program);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("\n\n" + lines + "a\n"), std::string::npos) << r.out;
    EXPECT_EQ(box.List(dir), std::vector<std::string>{"a"});
    EXPECT_EQ(box.ReadFile(dir + "/a"), "ok");
  }
}

// Two names that differ only in letter case, in a directory that tells them apart: the Windows
// packer, whose names fold, keeps the first and refuses the second with its line.
TEST(WindowsHost, CaseTwinsAreNeverMergedInSilence) {
  WINDOWS_PROGRAMS_ONLY();
  Sandbox box;
  box.WriteFile("d/Notes.txt", "upper", kJune, 0644);
  box.WriteFile("d/notes.txt", "lower", kJune, 0644);
  box.WriteFile("d/other.txt", "other", kJune, 0644);
  const RunResult r = box.Run({"a", "arch", "d"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  const bool upperRefused =
      r.out.find("\nd/Notes.txt <- Niedozwolona nazwa pliku!\n") != std::string::npos;
  const bool lowerRefused =
      r.out.find("\nd/notes.txt <- Niedozwolona nazwa pliku!\n") != std::string::npos;
  EXPECT_NE(upperRefused, lowerRefused) << r.out;
  const std::string archive = box.ReadFile("arch.zel");
  EXPECT_EQ(archive.find(Counted("d\\Notes.txt")) != std::string::npos, lowerRefused);
  EXPECT_EQ(archive.find(Counted("d\\notes.txt")) != std::string::npos, upperRefused);
  EXPECT_NE(archive.find(Counted("d\\other.txt")), std::string::npos);
}

}  // namespace
}  // namespace zelt::e2e
