// ZELT.EXE packs in DOSBox what the POSIX packer packs: at every method and block size each entry
// holds the POSIX build's bytes for the same file, and the archive as a whole is the POSIX one
// with its entries in the order DOS gave the names. A tree of 2 000 files packs with all
// conventional memory; where memory runs out the run ends with its message and exit code 203,
// leaving the old archive as it was and no file of its own behind. Run only when the DOS
// programs are under test (ZELT_DOS_BIN_DIR, scripts/test-dos.sh); every DOSBox run is held to a
// time limit.
#include <gtest/gtest.h>

#include <algorithm>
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

// The ZELT.EXE command `command` in the batch, its output to O<n>.TXT, its exit code to R<n>.TXT.
void AddToBatch(std::vector<std::string>& batch, const std::string& command, int n) {
  batch.push_back(command + " > O" + std::to_string(n) + ".TXT");
  batch.push_back("call RC.BAT R" + std::to_string(n) + ".TXT");
}

void PrepareDrive(const Sandbox& box) {
  box.MakeDir("c");
  std::filesystem::copy_file(DosProgram("ZELT.EXE"), box.Path("c/ZELT.EXE"));
  WriteExitCodeBatch(box, "c");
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
  std::vector<std::string> batch;
  for (std::size_t i = 0; i < options.size(); ++i)
    AddToBatch(batch, "ZELT a " + options[i] + " A" + std::to_string(i) + ".ZEL TREE", i);
  ASSERT_TRUE(RunBatchInDosBox(box, "c", batch, 280));
  for (std::size_t i = 0; i < options.size(); ++i) {
    SCOPED_TRACE(options[i]);
    const std::string n = std::to_string(i);
    EXPECT_EQ(ExitCodeIn(box, "c/R" + n + ".TXT"), 0) << box.ReadFile("c/O" + n + ".TXT");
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

// The packing, with every entry of the POSIX build, and an update that changes nothing; then,
// with too little memory, an update of that archive and a new one.
TEST(DosPacker, TwoThousandFilesPackAndUpdateWithAllMemoryAndTooLittleEndsWith203LeavingNothing) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  PrepareDrive(box);
  std::filesystem::copy_file(DosProgram("EATMEM.EXE"), box.Path("c/EATMEM.EXE"));
  WriteManyFiles(box);
  std::vector<std::string> batch;
  AddToBatch(batch, "ZELT a BIG.ZEL MANY", 1);
  batch.push_back("copy BIG.ZEL FIRST.ZEL > NUL");
  AddToBatch(batch, "ZELT a BIG.ZEL MANY", 2);
  // Room to load and to start, too little for the walk of 2 000 names: an update of the archive
  // and a new one.
  batch.push_back("EATMEM 380");
  AddToBatch(batch, "ZELT a BIG.ZEL MANY", 3);
  AddToBatch(batch, "ZELT a NEW.ZEL MANY", 4);
  ASSERT_TRUE(RunBatchInDosBox(box, "c", batch, 120));

  for (int n = 1; n <= 2; ++n) {
    const std::string out = box.ReadFile("c/O" + std::to_string(n) + ".TXT");
    EXPECT_EQ(ExitCodeIn(box, "c/R" + std::to_string(n) + ".TXT"), 0) << out;
    // Only the first run packs: the update finds every file up to date.
    EXPECT_EQ(out.find("MANY\\D17\\E4\\F0777.TXT\r\n") != std::string::npos, n == 1) << out;
  }
  const RunResult test = box.Run({"t", "FIRST.ZEL"}, "c", PosixZeltBinary());
  EXPECT_EQ(test.exitCode, 0) << test.out;
  EXPECT_TRUE(test.out.ends_with("Paczka jest w porządku\n")) << test.out;
  ASSERT_EQ(box.Run({"a", "POSIX.zel", "MANY"}, "c", PosixZeltBinary()).exitCode, 0);
  ExpectPosixBytes(box.ReadFile("c/FIRST.ZEL"), box.ReadFile("c/POSIX.zel"));

  const struct {
    int n;
    const char* action;
  } failed[] = {{3, "Uaktualniam paczkę BIG.ZEL"}, {4, "Tworzę paczkę NEW.ZEL"}};
  for (const auto& run : failed) {
    SCOPED_TRACE(run.action);
    const std::string n = std::to_string(run.n);
    EXPECT_EQ(ExitCodeIn(box, "c/R" + n + ".TXT"), 203);
    EXPECT_EQ(FromCp852(box.ReadFile("c/O" + n + ".TXT"), box.Path("cp852.txt")),
              kBanner + run.action + "\n\nZa mało pamięci\n\nPrzerwane\n");
  }
  EXPECT_TRUE(box.ReadFile("c/BIG.ZEL") == box.ReadFile("c/FIRST.ZEL")) << "the archive changed";
  std::filesystem::remove(box.Path("c/POSIX.zel"));
  std::vector<std::string> expected = {"BIG.ZEL", "DONE.TXT", "EATMEM.EXE", "FIRST.ZEL",
                                       "MANY",    "RC.BAT",   "RUN.BAT",    "ZELT.EXE"};
  for (int n = 1; n <= 4; ++n)
    for (const char* kind : {"O", "R"}) expected.push_back(kind + std::to_string(n) + ".TXT");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(box.List("c"), expected) << "a file of the failed runs is left";
}

}  // namespace
}  // namespace zelt::e2e
