// ZELT.EXE in DOSBox cut short by a break (Ctrl-C) in the middle of a, d and x, and the screen
// while a long pack runs. BREAKRUN.EXE (tests/dos/breakrun.cpp) runs the packer and gives it the
// break checks of DOS, which DOSBox lacks: a Ctrl-C typed into DOSBox's window reaches the BIOS
// keyboard buffer, but DOSBox's DOS never raises int 23h for it, and its keyboard makes no
// Ctrl-Break of any key X can send. The runner raises int 23h for a typed Ctrl-C at the packer's
// next DOS call, or, for a break at a known point, at the packer's N-th write to a file; it copies
// the screen (text memory, the BIOS rows byte, the cursor) during the run and after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/dos_screen.h"
#include "tests/e2e/dosbox.h"
#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

// Twelve text files of about 130 kB in TREE\ and TREE\SUB\, which pack to about a quarter of
// their size: some five seconds of work for ZELT.EXE in DOSBox.
const std::vector<std::pair<std::string, std::string>>& LongTreeFiles() {
  static const auto files = [] {
    std::vector<std::pair<std::string, std::string>> made;
    std::mt19937 rng(1);
    for (int i = 0; i < 12; ++i) {
      std::string text;
      for (int line = 0; line < 6000; ++line)
        text +=
            "linia " + std::to_string(rng() % 1000) + " tekstu " + std::to_string(line) + "\r\n";
      made.emplace_back(
          std::string(i % 2 != 0 ? "TREE/SUB/F" : "TREE/F") + std::to_string(i) + ".TXT", text);
    }
    return made;
  }();
  return files;
}

// Drive C of a sandbox with the packer, the runner and the tree.
void SetUpDriveC(const Sandbox& box) {
  box.MakeDir("c");
  for (const char* program : {"ZELT.EXE", "BREAKRUN.EXE"})
    std::filesystem::copy_file(DosProgram(program), box.Path(std::string("c/") + program));
  for (const auto& [name, text] : LongTreeFiles()) box.WriteFile("c/" + name, text);
}

// What the runner wrote for one run of the packer.
struct Record {
  std::string line;  // "exit E breaks B stray S writes W"
  DosScreen during;  // at the first break, or at the tick asked for
  DosScreen after;
};

Record ReadRecord(const Sandbox& box, const std::string& name) {
  Record r;
  const auto read = [&](const std::string& file) {
    return box.Exists("c/" + file) ? box.ReadFile("c/" + file) : std::string();
  };
  r.line = read(name + ".TXT");
  if (!r.line.empty() && r.line.back() == '\n') r.line.pop_back();
  if (!r.line.empty() && r.line.back() == '\r') r.line.pop_back();
  r.during.bytes = read(name + ".DUR");
  r.after.bytes = read(name + ".AFT");
  return r;
}

// The rows above the cursor, each with its line end, then the cursor's own row: what the
// program has written to the scrolling area, as long as nothing scrolled off.
std::string WrittenText(const Sandbox& box, const DosScreen& screen) {
  std::string text;
  for (int row = 0; row < screen.CursorRow(); ++row) text += screen.Row(row) + "\r\n";
  return FromCp852(text + screen.Row(screen.CursorRow()), box.Path("cp852.txt"));
}

// The status area as it stands in the middle of a command: the rows byte 2 below the screen's
// 24, the row above the status row blank, `statusRow` on the status row, the cursor hidden in
// the scrolling area.
void ExpectStatusAreaInUse(const DosScreen& screen, const std::regex& statusRow) {
  ASSERT_TRUE(screen.Valid()) << "no copy of the screen during the run";
  EXPECT_EQ(screen.RowsByte(), 22);
  EXPECT_EQ(screen.Row(23), "");
  EXPECT_TRUE(std::regex_match(screen.Row(24), statusRow)) << "status row: " << screen.Row(24);
  EXPECT_TRUE(screen.CursorHidden());
  EXPECT_LE(screen.CursorRow(), 22);
}

// The screen after a command cut short: the rows byte back at 24, the status row blank,
// "Przerwane" on the line above the cursor, which is shown again at the start of its line.
void ExpectScreenGivenBackAfterABreak(const DosScreen& screen) {
  ASSERT_TRUE(screen.Valid()) << "no copy of the screen after the run";
  EXPECT_EQ(screen.RowsByte(), 24);
  EXPECT_EQ(screen.Row(24), "");
  EXPECT_FALSE(screen.CursorHidden());
  EXPECT_EQ(screen.CursorColumn(), 0);
  ASSERT_GE(screen.CursorRow(), 1);
  EXPECT_EQ(screen.Row(screen.CursorRow() - 1), "Przerwane");
}

const std::regex kPackRow(R"( +\d+ kB +-> +\d+ kB {20}Jeszcze +\d+ kB)");
const std::regex kUnpackRow(R"( +\d+ kB +<- +\d+ kB {20}Jeszcze +\d+ kB)");
const std::regex kDeleteRow(R"(Jeszcze +\d+ kB)");
// The runner's line for a run that one break ended, raised while the packer had its handler.
const std::regex kCutShort(R"(exit 255 breaks 1 stray 0 writes (\d+))");

// Names in drive C that the runs may leave: the inputs, the batch's own files and the records.
std::set<std::string> Leftovers(const Sandbox& box, const std::set<std::string>& expected,
                                const std::vector<std::string>& records) {
  std::set<std::string> left;
  for (const std::string& name : box.List("c")) {
    const std::string stem = name.substr(0, name.find('.'));
    const bool record = std::find(records.begin(), records.end(), stem) != records.end();
    if (!record && !expected.contains(name) && name != "RUN.BAT" && name != "DONE.TXT")
      left.insert(name);
  }
  return left;
}

TEST(DosPacker, ABreakInTheMiddleOfACommandLeavesTheArchiveAndTheScreenAsTheyWere) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  SetUpDriveC(box);
  box.WriteFile("c/NOTE.TXT", "stara notatka\r\n");
  ASSERT_EQ(box.Run({"a", "OLD.ZEL", "NOTE.TXT"}, "c", PosixZeltBinary()).exitCode, 0);
  ASSERT_EQ(box.Run({"a", "BIG.ZEL", "TREE"}, "c", PosixZeltBinary()).exitCode, 0);
  const std::string oldArchive = box.ReadFile("c/OLD.ZEL");
  const std::string bigArchive = box.ReadFile("c/BIG.ZEL");
  // The break comes at a DOS write of the packer's some way into its work. The packer ends in
  // the file operation that made the write (one operation makes at most three of them).
  const struct {
    const char* record;
    int write;
    const char* command;
    const std::regex& statusRow;
    const char* archive;          // stays as it was
    const std::string* contents;  // of `archive` before; nullptr: there is none
  } cases[] = {
      {"ANEW", 20, "a NEW.ZEL TREE", kPackRow, "NEW.ZEL", nullptr},
      {"AOLD", 20, "a OLD.ZEL TREE", kPackRow, "OLD.ZEL", &oldArchive},
      {"X", 30, "x BIG.ZEL OUT\\", kUnpackRow, "BIG.ZEL", &bigArchive},
      {"D", 10, "d BIG.ZEL TREE\\F0.TXT", kDeleteRow, "BIG.ZEL", &bigArchive},
  };
  std::vector<std::string> batch;
  std::vector<std::string> records;
  for (const auto& c : cases) {
    batch.push_back("cls");
    batch.push_back(std::string("BREAKRUN ") + c.record + " /w" + std::to_string(c.write) +
                    " ZELT.EXE " + c.command);
    records.push_back(c.record);
  }
  ASSERT_TRUE(RunBatchInDosBox(box, "c", batch));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Record r = ReadRecord(box, c.record);
    std::smatch writes;
    ASSERT_TRUE(std::regex_match(r.line, writes, kCutShort)) << r.line;
    EXPECT_LE(std::stoi(writes[1]), c.write + 3) << "the packer went on writing";
    ExpectStatusAreaInUse(r.during, c.statusRow);
    ExpectScreenGivenBackAfterABreak(r.after);
    if (c.contents == nullptr)
      EXPECT_FALSE(box.Exists(std::string("c/") + c.archive));
    else
      EXPECT_TRUE(box.ReadFile(std::string("c/") + c.archive) == *c.contents)
          << c.archive << " changed";
  }
  // No temporary archive is left, and no partly extracted file: every file restored before the
  // break is whole, and the extraction had not come to the end.
  EXPECT_EQ(
      Leftovers(box, {"ZELT.EXE", "BREAKRUN.EXE", "TREE", "NOTE.TXT", "OLD.ZEL", "BIG.ZEL", "OUT"},
                records),
      std::set<std::string>{});
  std::size_t restored = 0;
  for (const auto& [name, text] : LongTreeFiles()) {
    if (!box.Exists("c/OUT/" + name)) continue;
    ++restored;
    EXPECT_TRUE(box.ReadFile("c/OUT/" + name) == text) << name << " is not whole";
  }
  EXPECT_GT(restored, 0u) << "the break came before the first file was done";
  EXPECT_LT(restored, LongTreeFiles().size()) << "the extraction came to its end";
}

TEST(DosPacker, ACtrlCTypedWhileAnAddWorksEndsIt) {
  DOS_PROGRAMS_ONLY();
  X_DISPLAY_ONLY();
  Sandbox box;
  SetUpDriveC(box);
  std::vector<std::string> known = box.List("c");
  known.insert(known.end(), {"RUN.BAT", "DONE.TXT", "T.TXT", "T.DUR", "T.AFT"});
  DosBoxWindow dosbox(box, "c", {"cls", "BREAKRUN T ZELT.EXE a NEW.ZEL TREE"});
  ASSERT_TRUE(dosbox.Started()) << "no DOSBox window";
  // The key goes once the temporary archive holds packed data, some way into the packing.
  ASSERT_TRUE(WaitUntil(box.NewFileGrew("c", known, 0), 30)) << "the add did not start";
  dosbox.Key("ctrl+c");
  ASSERT_TRUE(dosbox.Finish());

  const Record r = ReadRecord(box, "T");
  // A key that came after the packer's end raises no break in it, and the add ends with 0.
  EXPECT_TRUE(std::regex_match(r.line, kCutShort)) << r.line;
  ExpectStatusAreaInUse(r.during, kPackRow);
  ExpectScreenGivenBackAfterABreak(r.after);
  EXPECT_FALSE(box.Exists("c/NEW.ZEL"));
  EXPECT_EQ(Leftovers(box, {"ZELT.EXE", "BREAKRUN.EXE", "TREE"}, {"T"}), std::set<std::string>{});
}

TEST(DosPacker, ALongPackShowsItsProgressOnTheStatusRowAndGivesTheRowsBackAtItsEnd) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  SetUpDriveC(box);
  // The copy during the run comes a second in, well before the end.
  ASSERT_TRUE(RunBatchInDosBox(box, "c", {"cls", "BREAKRUN P /t18 ZELT.EXE a LONG.ZEL TREE"}));
  const Record r = ReadRecord(box, "P");
  ASSERT_TRUE(r.during.Valid()) << "no copy of the screen during the run";
  ASSERT_TRUE(r.after.Valid()) << "no copy of the screen after the run";
  EXPECT_TRUE(std::regex_match(r.line, std::regex(R"(exit 0 breaks 0 stray 0 writes \d+)")))
      << r.line;
  // What the POSIX packer prints for the same add, with '\' in the names: the same archive
  // size, so the same final line.
  box.MakeDir("posix");
  for (const auto& [name, text] : LongTreeFiles()) box.WriteFile("posix/" + name, text);
  const RunResult posix = box.Run({"a", "LONG.ZEL", "TREE"}, "posix", PosixZeltBinary());
  ASSERT_EQ(posix.exitCode, 0);
  const std::string shown = std::regex_replace(posix.out, std::regex("/"), "\\");
  ASSERT_EQ(box.ReadFile("c/LONG.ZEL").size(), box.ReadFile("posix/LONG.ZEL").size());

  // During: the lines so far above the reserved rows, the progress line on the last row, with
  // the total to pack and some of it still to go.
  ExpectStatusAreaInUse(r.during, kPackRow);
  const std::string sofar = WrittenText(box, r.during);
  EXPECT_GT(sofar.size(), shown.find("TREE\\F0.TXT")) << sofar;
  EXPECT_EQ(shown.substr(0, sofar.size()), sofar);
  const std::string finalLine = shown.substr(shown.rfind("\n", shown.size() - 2) + 1);
  EXPECT_EQ(r.during.Row(24).substr(0, 15), finalLine.substr(0, 15)) << "the total to pack";
  std::smatch left;
  const std::string status = r.during.Row(24);
  ASSERT_TRUE(std::regex_search(status, left, std::regex(R"(Jeszcze +(\d+) kB)")));
  const std::size_t totalKb = std::stoul(finalLine.substr(0, 7));
  EXPECT_GT(std::stoul(left[1]), 0u);
  EXPECT_LT(std::stoul(left[1]), totalKb);

  // After: the rows byte and the status row given back, the cursor shown below the whole
  // output, which ends with the final size line.
  EXPECT_EQ(r.after.RowsByte(), 24);
  EXPECT_EQ(r.after.Row(24), "");
  EXPECT_FALSE(r.after.CursorHidden());
  EXPECT_EQ(WrittenText(box, r.after), shown);
}

}  // namespace
}  // namespace zelt::e2e
