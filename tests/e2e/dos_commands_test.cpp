// ZELT.EXE in DOSBox on archives made by the POSIX packer: listing, extraction with and without
// paths, testing and deleting (through a copy and in place), their error paths included, print
// the POSIX packer's lines in the DOS presentation, end with its exit codes and leave the same
// files and archive bytes. And self-extracting archives made in DOSBox, behind the packer itself
// and behind the stub, restore in DOSBox with the lines the POSIX programs print for them. Run
// only when the DOS programs are under test (ZELT_DOS_BIN_DIR, scripts/test-dos.sh); every
// DOSBox run is held to a time limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/dos_presentation.h"
#include "tests/e2e/dosbox.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

namespace fs = std::filesystem;

// What lies at `relative` in the sandbox: every file below it (or it, when it is a file) by its
// path, with its bytes; a directory as its path and "/"; nothing when it does not exist.
std::map<std::string, std::string> Contents(const Sandbox& box, const std::string& relative) {
  std::map<std::string, std::string> found;
  const fs::path root = box.Path(relative);
  if (fs::is_regular_file(root)) found[""] = box.ReadFile(relative);
  if (!fs::is_directory(root)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    if (entry.is_directory())
      found[name + "/"] = "";
    else
      found[name] = box.ReadFile(relative + "/" + name);
  }
  return found;
}

// The names whose contents differ between the two, for a readable failure.
std::string Differences(const std::map<std::string, std::string>& found,
                        const std::map<std::string, std::string>& expected) {
  std::string names;
  for (const auto& [name, bytes] : found)
    if (!expected.contains(name) || expected.at(name) != bytes) names += " " + name;
  for (const auto& [name, bytes] : expected)
    if (!found.contains(name)) names += " " + name + "(missing)";
  return names;
}

// The POSIX packer's arguments for a DOS command line: '\' becomes '/', a leading '/' of an
// option '-'.
std::vector<std::string> PosixArguments(const std::string& line) {
  std::vector<std::string> args;
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    for (char& c : word)
      if (c == '\\') c = '/';
    if (word.size() > 1 && word[0] == '/') word[0] = '-';
    args.push_back(word);
  }
  return args;
}

const std::time_t kJune = UtcTime(2003, 6, 15, 12, 30, 0);

// Text over several blocks, incompressible bytes (stored blocks), runs, an empty and a read-only
// file, subdirectories and an empty directory.
const std::vector<std::pair<std::string, std::string>> kTree = {
    {"TREE/TEXT.TXT", Text(70000)},
    {"TREE/NOISE.DAT", Random(20000, 7)},
    {"TREE/EMPTY.DAT", ""},
    {"TREE/ONE.TXT", "x"},
    {"TREE/RO.TXT", "read only"},
    {"TREE/SUB/RUNS.DAT", std::string(20000, 'z') + Text(500)},
    {"TREE/SUB/DEEP/NOTES.TXT", Text(3000)},
};

// The archive's first LZ block of the entry `name` with its first flag bit set: the first token
// becomes a match with nothing before it, which no decoder can take.
std::string WithDamagedBlock(std::string archive, const std::string& name) {
  const std::size_t entry = archive.find(name);
  const std::size_t block = archive.find(Counted(kLz0), entry);
  // Descriptor, unpacked and packed length, then the flag word, its high byte second.
  archive[block + 1 + kLz0.size() + 4 + 1] ^= '\x80';
  return archive;
}

struct Case {
  const char* line;  // ZELT.EXE's command line on C:
  const char* left;  // what to compare after it, in C:, or null
  int exitCode;
};

// In the order they run; each works on an archive or a directory of its own.
const Case kCases[] = {
    {"l T.ZEL", nullptr, 0},
    {"l T.ZEL TREE\\*.DAT", nullptr, 0},
    {"x T.ZEL XOUT\\", "XOUT", 0},
    {"x R.ZEL ROUT\\", "ROUT", 0},
    {"e T.ZEL EOUT\\", "EOUT", 0},
    {"t T.ZEL", nullptr, 0},
    {"t R.ZEL", nullptr, 0},
    {"d D.ZEL TREE\\ONE.TXT TREE\\SUB\\*.*", "D.ZEL", 0},
    {"d /n N.ZEL TREE\\TEXT.TXT", "N.ZEL", 0},
    {"d W.ZEL", "W.ZEL", 0},
    // An existing file that is newer stays; an older one is replaced.
    {"x T.ZEL OLD\\", "OLD", 0},
    {"t BAD.ZEL", nullptr, 1},
    {"x BAD.ZEL BOUT\\", "BOUT", 1},
    {"r BAD.ZEL FIXED.ZEL", "FIXED.ZEL", 1},
    {"d K.ZEL NOSUCH.TXT", "K.ZEL", 0},
    {"d /n KN.ZEL NOSUCH.TXT", "KN.ZEL", 0},
    {"l NONE.ZEL", nullptr, 1},
    {"x NONE.ZEL", nullptr, 1},
    {"t NONE.ZEL", nullptr, 1},
    {"d NONE.ZEL A.TXT", nullptr, 1},
};

TEST(DosPacker, CommandsOnAPosixArchiveMatchThePosixPacker) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  for (const auto& [name, bytes] : kTree)
    box.WriteFile("p/" + name, bytes, kJune, name.ends_with("RO.TXT") ? 0444 : 0644);
  box.MakeDir("p/TREE/HOLLOW");
  ASSERT_EQ(box.Run({"a", "T.ZEL", "TREE"}, "p", PosixZeltBinary()).exitCode, 0);
  ASSERT_EQ(box.Run({"a", "-mr", "-b32", "R.ZEL", "TREE"}, "p", PosixZeltBinary()).exitCode, 0);
  const std::string archive = box.ReadFile("p/T.ZEL");
  for (const char* copy : {"D.ZEL", "N.ZEL", "W.ZEL", "K.ZEL", "KN.ZEL"})
    box.WriteFile("p/" + std::string(copy), archive);
  box.WriteFile("p/BAD.ZEL", WithDamagedBlock(archive, "RUNS.DAT"));
  box.WriteFile("p/OLD/TREE/ONE.TXT", "newer");
  box.WriteFile("p/OLD/TREE/TEXT.TXT", "older");
  fs::remove_all(box.Path("p/TREE"));
  fs::copy(box.Path("p"), box.Path("c"), fs::copy_options::recursive);
  fs::copy_file(DosProgram("ZELT.EXE"), box.Path("c/ZELT.EXE"));
  for (const char* dir : {"p", "c"}) {
    box.SetTime(dir + std::string("/OLD/TREE/ONE.TXT"), UtcTime(2020, 1, 1, 0, 0, 0));
    box.SetTime(dir + std::string("/OLD/TREE/TEXT.TXT"), UtcTime(1999, 1, 1, 0, 0, 0));
  }

  std::vector<DosCommand> commands;
  for (const Case& c : kCases) commands.push_back({std::string("ZELT ") + c.line});
  const std::vector<DosCommandRun> dos = RunCommandsInDosBox(box, "c", commands);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.line);
    const RunResult posix = box.Run(PosixArguments(c.line), "p", PosixZeltBinary());
    EXPECT_EQ(posix.exitCode, c.exitCode) << posix.out;
    EXPECT_EQ(dos[i].exitCode, c.exitCode) << dos[i].out;
    EXPECT_EQ(dos[i].out, DosPresentation(posix.out));
    if (c.left == nullptr) continue;
    const auto dosLeft = Contents(box, std::string("c/") + c.left);
    const auto posixLeft = Contents(box, std::string("p/") + c.left);
    EXPECT_TRUE(dosLeft == posixLeft) << "differ:" << Differences(dosLeft, posixLeft);
  }
  EXPECT_EQ(box.ReadFile("c/XOUT/TREE/SUB/DEEP/NOTES.TXT"), Text(3000));
  EXPECT_EQ(box.ReadFile("c/OLD/TREE/ONE.TXT"), "newer");
  EXPECT_EQ(box.ReadFile("c/OLD/TREE/TEXT.TXT"), Text(70000));
}

// The POSIX program's text for its own file `ownPath`, as DOS shows it for C:\SETUP.EXE.
std::string AsDosSetup(std::string text, const std::string& ownPath) {
  for (std::size_t at; (at = text.find(ownPath)) != std::string::npos;)
    text.replace(at, ownPath.size(), "C:\\SETUP.EXE");
  return DosPresentation(text);
}

// In DOSBox, C:\BIN\ZELT.EXE run from C:\ makes two self-extracting archives of DOCS: with /s
// alone behind its own file, and with /sZELTSFX.EXE behind the stub beside it. Each, run with x
// in an empty directory, restores DOCS byte for byte with the lines that the same archive behind
// the POSIX packer, or behind the POSIX stub, prints there.
TEST(DosPacker, MakesSelfExtractingArchivesThatRestoreInDos) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  const std::vector<std::pair<std::string, std::string>> docs = {
      {"DOCS/A.TXT", "a"}, {"DOCS/TEXT.TXT", Text(40000)}, {"DOCS/SUB/NOISE.DAT", Random(5000, 3)}};
  for (const auto& [name, bytes] : docs) box.WriteFile("c/" + name, bytes, kJune);
  box.MakeDir("c/BIN");
  for (const char* program : {"ZELT.EXE", "ZELTSFX.EXE"})
    fs::copy_file(DosProgram(program), box.Path(std::string("c/BIN/") + program));
  box.MakeDir("c/RUN1");
  box.MakeDir("c/RUN2");
  const std::vector<DosCommandRun> dos = RunCommandsInDosBox(box, "c",
                                                             {{"BIN\\ZELT a /s SETUP DOCS"},
                                                              {"BIN\\ZELT a /sZELTSFX.EXE S2 DOCS"},
                                                              {"..\\SETUP x", "\\RUN1"},
                                                              {"..\\S2 x", "\\RUN2"}});
  for (const DosCommandRun& run : dos) EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::string packer = box.ReadFile("c/BIN/ZELT.EXE");
  const std::string stub = box.ReadFile("c/BIN/ZELTSFX.EXE");
  EXPECT_EQ(box.ReadFile("c/SETUP.EXE").substr(0, packer.size()), packer);
  EXPECT_EQ(box.ReadFile("c/S2.EXE").substr(0, stub.size()), stub);
  const auto original = Contents(box, "c/DOCS");
  for (const char* run : {"c/RUN1/DOCS", "c/RUN2/DOCS"}) {
    const auto restored = Contents(box, run);
    EXPECT_TRUE(restored == original) << run << " differs:" << Differences(restored, original);
  }

  // The same archives behind the POSIX programs (a with /s and no files replaces the stub only).
  struct Posix {
    const char* archive;
    std::string stub;
    std::size_t run;
  };
  for (const Posix& p :
       {Posix{"SETUP.EXE", "-s", 2}, Posix{"S2.EXE", "-s" + ProgramFile("zeltsfx"), 3}}) {
    SCOPED_TRACE(p.archive);
    const std::string archive = std::string("p/") + p.archive;
    box.WriteFile(archive, box.ReadFile(std::string("c/") + p.archive), 0, 0755);
    ASSERT_EQ(box.Run({"a", p.stub, p.archive}, "p", PosixZeltBinary()).exitCode, 0);
    box.MakeDir("p/RUN");
    const RunResult posix = box.Run({"x"}, "p/RUN", box.Path(archive));
    EXPECT_EQ(posix.exitCode, 0) << posix.out;
    EXPECT_EQ(dos[p.run].out, AsDosSetup(posix.out, fs::canonical(box.Path(archive)).string()));
    fs::remove_all(box.Path("p/RUN"));
  }
}

}  // namespace
}  // namespace zelt::e2e
