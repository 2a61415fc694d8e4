// ZELT.EXE packs in DOSBox what the POSIX packer packs: at every method and block size each entry
// holds the POSIX build's bytes for the same file, and the archive as a whole is the POSIX one
// with its entries in the order DOS gave the names. A tree of 2 000 files packs with all
// conventional memory; where memory runs out the run ends with its message and exit code 203,
// leaving the old archive as it was and no file of its own behind. Run only when the DOS
// programs are under test (ZELT_DOS_BIN_DIR, scripts/test-dos.sh); every DOSBox run is held to a
// time limit.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/dos_tree.h"
#include "tests/e2e/dosbox.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

struct TreeFile {
  std::string name;
  std::string bytes;
  std::time_t time;
};

// Some 300 files three levels deep below TREE/GEN: text, binary, runs, noise and a mix, empty
// ones, sizes around the block boundaries of /b1, the default block and /b32, each file with a
// time of its own.
std::vector<TreeFile> MoreFiles() {
  const std::size_t boundaries[] = {16383, 16384, 16385, 32767, 32768, 32769};
  const std::size_t sizes[] = {0, 1, 2, 3, 17, 100, 255, 256, 257, 700, 1023, 1024, 1025, 2000};
  const char* const extensions[] = {".TXT", ".BIN", ".DAT", ".RUN", ".MIX"};
  std::vector<TreeFile> files;
  for (int i = 0; i < 300; ++i) {
    const std::size_t n = i < 6 ? boundaries[i] : sizes[i % 14];
    std::string bytes;
    switch (i % 5) {
      case 0:
        bytes = Text(n + i).substr(i);
        break;
      case 1:
        for (std::size_t k = 0; k < n; ++k) bytes += static_cast<char>((k * k + i) % 251 ^ k >> 7);
        break;
      case 2:
        bytes = Random(n, i);
        break;
      case 3:
        for (std::size_t k = 0; k < n; ++k)
          bytes += static_cast<char>('a' + (k / (1 + i % 40)) % 3);
        break;
      default:
        bytes = Text(n / 2) + Random(n - n / 2, i);
    }
    std::string dir = "TREE/GEN/A" + std::to_string(i % 3) + "/B" + std::to_string(i / 3 % 4);
    if (i % 2 == 1) dir += "/C" + std::to_string(i / 24 % 2);
    char name[16];
    std::snprintf(name, sizeof name, "/F%03d", i);
    files.push_back(
        {dir + name + extensions[i % 5], bytes,
         UtcTime(1990 + i % 30, 1 + i % 12, 1 + i % 28, i % 24, i * 7 % 60, i * 2 % 60)});
  }
  return files;
}

using Record = std::pair<std::string, std::string>;  // name and body

// DOSBox reports no read-only attribute for the host's files: what the POSIX packer stores as
// 21 (archive, read-only), ZELT.EXE in DOSBox stores as 20.
std::string AsDosBoxSeesIt(const std::string& name, std::string body) {
  if (!IsReadOnlyInTree(name)) return body;
  const std::string readOnly = Field("MsAttr", "\x21");
  const std::size_t at = body.find(readOnly);
  EXPECT_NE(at, std::string::npos) << name << " is not stored read-only";
  if (at != std::string::npos) body.replace(at, readOnly.size(), Field("MsAttr", "\x20"));
  return body;
}

// Every entry of the DOS archive holds the POSIX archive's bytes for its name, no entry is
// missing or repeated, and the whole DOS archive is the POSIX one with its entries in the DOS
// order.
void ExpectPosixBytes(const std::string& dos, const std::string& posix) {
  std::map<std::string, std::string> expected;
  for (const auto& [name, body] : ReadEntries(posix)) expected[name] = AsDosBoxSeesIt(name, body);
  ASSERT_FALSE(expected.empty()) << "the POSIX archive holds no entry";
  std::vector<std::string> inDosOrder;
  for (const auto& [name, body] : ReadEntries(dos)) {
    const auto found = expected.find(name);
    if (found == expected.end()) {
      ADD_FAILURE() << name << ": not in the POSIX archive, or twice in the DOS one";
      continue;
    }
    EXPECT_TRUE(body == found->second) << name << ": other bytes than the POSIX build's";
    inDosOrder.push_back(Counted(name) + U32(static_cast<std::uint32_t>(body.size())) +
                         found->second);
    expected.erase(found);
  }
  for (const auto& [name, body] : expected) ADD_FAILURE() << name << ": missing in the DOS archive";
  EXPECT_TRUE(dos == Archive(inDosOrder)) << "the archive around the entries differs";
}

void PrepareDrive(const Sandbox& box) {
  box.MakeDir("c");
  std::filesystem::copy_file(DosProgram("ZELT.EXE"), box.Path("c/ZELT.EXE"));
}

TEST(DosPacker, EveryMethodStoresThePosixBuildsBytesForEveryFile) {
  DOS_PROGRAMS_ONLY();
  const std::vector<std::string> options = {"/m0",  "/ml0", "/ml1", "/ml2", "/ml3", "/ml4",
                                            "/ml5", "/ml6", "/ml7", "/mr",  "/b1",  "/b32"};
  Sandbox box;
  PrepareDrive(box);
  WriteTree(box, "c/");
  for (const TreeFile& file : MoreFiles()) box.WriteFile("c/" + file.name, file.bytes, file.time);
  box.MakeDir("c/TREE/GEN/A1/HOLLOW");
  std::vector<DosCommand> commands;
  for (std::size_t i = 0; i < options.size(); ++i)
    commands.push_back({"ZELT a " + options[i] + " A" + std::to_string(i) + ".ZEL TREE"});
  const std::vector<DosCommandRun> runs = RunCommandsInDosBox(box, "c", commands, 280);
  for (std::size_t i = 0; i < options.size(); ++i) {
    SCOPED_TRACE(options[i]);
    const std::string n = std::to_string(i);
    ASSERT_EQ(runs[i].exitCode, 0) << runs[i].out;
    const RunResult posix = box.Run({"a", "-" + options[i].substr(1), "P" + n + ".zel", "TREE"},
                                    "c", PosixZeltBinary());
    ASSERT_EQ(posix.exitCode, 0) << posix.out;
    ExpectPosixBytes(box.ReadFile("c/A" + n + ".ZEL"), box.ReadFile("c/P" + n + ".zel"));
  }
}

// 2 000 small files in 200 directories, named as a tree of a project might be.
void WriteManyFiles(const Sandbox& box) {
  for (int i = 0; i < 2000; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "c/MANY/D%02d/E%d/F%04d.TXT", i % 40, i / 40 % 5, i);
    box.WriteFile(name, std::string(i % 7, 'x'), kTreeTime);
  }
}

// The packing, with every entry of the POSIX build, an update that changes nothing and one that
// adds a file (its 32 KiB block buffer must still be had after the walk of 2 000 names); then,
// with too little memory, an update of that archive and a new one.
TEST(DosPacker, TwoThousandFilesPackAndUpdateWithAllMemoryAndTooLittleEndsWith203LeavingNothing) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  PrepareDrive(box);
  std::filesystem::copy_file(DosProgram("EATMEM.EXE"), box.Path("c/EATMEM.EXE"));
  WriteManyFiles(box);
  box.WriteFile("c/ADD.TXT", std::string(40000, 'a') + "added", kTreeTime);
  // Room to load and to start, too little for the walk of 2 000 names: an update of the archive
  // and a new one.
  const std::vector<DosCommandRun> runs = RunCommandsInDosBox(box, "c",
                                                              {{"ZELT a BIG.ZEL MANY"},
                                                               {"copy BIG.ZEL FIRST.ZEL"},
                                                               {"ZELT a BIG.ZEL MANY"},
                                                               {"copy ADD.TXT MANY\\D03\\E0"},
                                                               {"ZELT a BIG.ZEL MANY"},
                                                               {"copy BIG.ZEL SECOND.ZEL"},
                                                               {"EATMEM 380"},
                                                               {"ZELT a BIG.ZEL MANY"},
                                                               {"ZELT a NEW.ZEL MANY"}},
                                                              150);
  ASSERT_EQ(runs.size(), 9u);
  // The first run packs every file, the second none (every file is up to date), the third the
  // added one alone.
  const struct {
    std::size_t run;
    const char* line;
    bool shown;
  } packed[] = {{0, "MANY\\D17\\E4\\F0777.TXT\n", true},
                {2, "MANY\\D17\\E4\\F0777.TXT\n", false},
                {4, "MANY\\D03\\E0\\ADD.TXT\n", true},
                {4, "MANY\\D17\\E4\\F0777.TXT\n", false}};
  for (const auto& p : packed) {
    EXPECT_EQ(runs[p.run].exitCode, 0) << runs[p.run].out;
    EXPECT_EQ(runs[p.run].out.find(p.line) != std::string::npos, p.shown) << runs[p.run].out;
  }
  const RunResult test = box.Run({"t", "FIRST.ZEL"}, "c", PosixZeltBinary());
  EXPECT_EQ(test.exitCode, 0) << test.out;
  EXPECT_TRUE(test.out.ends_with("Paczka jest w porządku\n")) << test.out;
  ASSERT_EQ(box.Run({"a", "POSIX.zel", "MANY"}, "c", PosixZeltBinary()).exitCode, 0);
  ExpectPosixBytes(box.ReadFile("c/SECOND.ZEL"), box.ReadFile("c/POSIX.zel"));

  const struct {
    std::size_t run;
    const char* action;
  } failed[] = {{7, "Uaktualniam paczkę BIG.ZEL"}, {8, "Tworzę paczkę NEW.ZEL"}};
  for (const auto& f : failed) {
    SCOPED_TRACE(f.action);
    EXPECT_EQ(runs[f.run].exitCode, 203);
    EXPECT_EQ(runs[f.run].out, kBanner + f.action + "\n\nZa mało pamięci\n\nPrzerwane\n");
  }
  EXPECT_TRUE(box.ReadFile("c/BIG.ZEL") == box.ReadFile("c/SECOND.ZEL")) << "the archive changed";
  std::filesystem::remove(box.Path("c/POSIX.zel"));
  EXPECT_EQ(box.List("c"),
            (std::vector<std::string>{"ADD.TXT", "BIG.ZEL", "EATMEM.EXE", "FIRST.ZEL", "MANY",
                                      "SECOND.ZEL", "ZELT.EXE"}))
      << "a file of the failed runs is left";
}

}  // namespace
}  // namespace zelt::e2e
