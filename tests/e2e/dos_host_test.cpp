// The DOS stub (ZELTSFX.EXE) in DOSBox: archives packed by the POSIX packer restore byte for
// byte at every method, with the lines the POSIX stub prints in the DOS presentation; damaged
// archives, the comment's key wait, names that DOS cuts to 8.3, and too little memory. Run only
// when the DOS programs are under test (ZELT_DOS_BIN_DIR, scripts/test-dos.sh); every DOSBox
// run is held to a time limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/dos_tree.h"
#include "tests/e2e/dosbox.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e {
namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct DosRun {
  int exitCode = -1;  // -1: DOSBox did not come to the end of the batch
  std::string out;    // what the program wrote, in UTF-8 with "\n" line ends
  double seconds = 0;
};

// Runs `command` in DOSBox with `dir` of the sandbox as drive C, its current directory
// `cwd` (a DOS path on C:), after the batch lines `before`; the program's output goes to a file,
// and a ladder of errorlevel tests writes its exit code to another.
DosRun RunInDosBox(const Sandbox& box, const std::string& dir, const std::string& command,
                   const std::vector<std::string>& before = {}, const std::string& cwd = "\\") {
  std::string batch = "@echo off\r\ncd " + cwd + "\r\n";
  for (const std::string& line : before) batch += line + "\r\n";
  batch += command + " > C:\\OUT.TXT\r\n";
  for (int code = 255; code >= 0; --code)
    batch += "if errorlevel " + std::to_string(code) + " goto L" + std::to_string(code) + "\r\n";
  for (int code = 255; code >= 0; --code)
    batch += ":L" + std::to_string(code) + "\r\necho " + std::to_string(code) +
             " > C:\\RC.TXT\r\ngoto done\r\n";
  batch += ":done\r\n";
  box.WriteFile(dir + "/RUN.BAT", batch);
  box.WriteFile("dosbox.conf", kDosBoxConfig);
  const std::string shell =
      "cd " + box.Path(dir) +
      " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf " +
      box.Path("dosbox.conf") + " -c 'mount c " + box.Path(dir) +
      "' -c 'c:' -c 'call RUN.BAT' -c 'exit' >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  std::system(shell.c_str());
  DosRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (box.Exists(dir + "/RC.TXT")) run.exitCode = std::atoi(box.ReadFile(dir + "/RC.TXT").c_str());
  if (box.Exists(dir + "/OUT.TXT"))
    run.out = FromCp852(box.ReadFile(dir + "/OUT.TXT"), box.Path("cp852.txt"));
  for (const char* file : {"/RUN.BAT", "/RC.TXT", "/OUT.TXT"})
    std::filesystem::remove(box.Path(dir + file));
  return run;
}

// dos/SETUP.EXE: the DOS stub and an archive of `entries` (tests/e2e/sfx_archive.h).
void WriteDosSetup(const Sandbox& box, const std::vector<std::string>& entries,
                   const std::string& label = "") {
  const std::string stub = FileBytes(DosProgram("ZELTSFX.EXE"));
  box.WriteFile("dos/SETUP.EXE", stub + sfx::ArchivePart(stub.size(), label, entries), 0, 0755);
}

// The POSIX stub's lines in the DOS presentation: '\' in names.
std::string DosPresentation(std::string text) {
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

// Packs the tree with the POSIX packer twice, behind the DOS stub and behind the POSIX stub,
// both as SETUP.EXE so that the banners match.
void PackTree(const Sandbox& box, const std::vector<std::string>& options) {
  for (const auto& [dir, stub] :
       {std::pair<std::string, std::string>{"dos", DosProgram("ZELTSFX.EXE")},
        {"posix", ProgramFile("zeltsfx")}}) {
    box.MakeDir(dir);
    std::vector<std::string> args = {"a"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-s" + stub, dir + "/SETUP", "TREE"});
    const RunResult packed = box.Run(args, ".", PosixZeltBinary());
    ASSERT_EQ(packed.exitCode, 0) << packed.out;
    std::filesystem::rename(box.Path(dir + "/SETUP.exe"), box.Path(dir + "/SETUP.EXE"));
  }
}

TEST(DosHost, TheTreeRestoresAtEveryMethodWithThePosixStubsLines) {
  DOS_PROGRAMS_ONLY();
  const std::vector<std::vector<std::string>> methods = {{"-m0"},  {"-ml0"}, {"-ml1"}, {"-ml2"},
                                                         {"-ml3"}, {"-ml4"}, {"-ml5"}, {"-ml6"},
                                                         {"-ml7"}, {"-mr"},  {"-b1"},  {"-b32"}};
  for (const auto& method : methods) {
    SCOPED_TRACE(method[0]);
    Sandbox box;
    WriteTree(box);
    PackTree(box, method);
    if (method[0] == "-b32") {
      // The largest packed block: N = 32 768, P = 32 757, behind the LZ descriptor.
      const std::string exe = box.ReadFile("dos/SETUP.EXE");
      EXPECT_NE(exe.find(U16(32768) + U16(32757)), std::string::npos) << "no largest block";
    }
    const RunResult posix = box.Run({"x"}, "posix", box.Path("posix/SETUP.EXE"));
    ASSERT_EQ(posix.exitCode, 0) << posix.out;
    const DosRun dos = RunInDosBox(box, "dos", "SETUP.EXE x");
    EXPECT_EQ(dos.exitCode, 0) << dos.out;
    EXPECT_EQ(dos.out, DosPresentation(posix.out));
    for (const auto& [name, bytes] : TreeFiles())
      EXPECT_TRUE(box.ReadFile("dos/" + name) == bytes) << name;
    EXPECT_TRUE(box.Exists("dos/TREE/HOLLOW"));
  }
}

TEST(DosHost, DamagedArchivesGiveThePosixStubsLines) {
  DOS_PROGRAMS_ONLY();
  using namespace sfx;
  const std::string lzLevel9 = std::string("LZ\0\x08\x10\x08\x09\x10", 8);
  struct Case {
    const char* what;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {"damage inside an entry",
       {StoredFile("A.TXT", "first"), BlockFile("BAD.TXT", 100, Block(Lz(), 100, "")),
        StoredFile("B.TXT", "after")}},
      {"walk damage",
       {StoredFile("A.TXT", "first"), WithBodyLength(StoredFile("BAD.TXT", "abc"), 0x100000)}},
      {"a level byte of 9",
       {BlockFile("BAD.TXT", 3, Block(lzLevel9, 3, std::string("\0\0abc", 5))),
        StoredFile("B.TXT", "after")}},
      {"a comment running past its body",
       {StoredFile("A.TXT", "first"),
        WithBodyLength(Record("Comment", "Comment", Field("Size", U16(3)) + '\0' + "abc"),
                       0x100000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    for (const auto& [dir, stub] :
         {std::pair<std::string, std::string>{"dos", DosProgram("ZELTSFX.EXE")},
          {"posix", ProgramFile("zeltsfx")}}) {
      const std::string stubBytes = FileBytes(stub);
      box.WriteFile(dir + "/SETUP.EXE", stubBytes + ArchivePart(stubBytes.size(), "", c.entries), 0,
                    0755);
    }
    const RunResult posix = box.Run({"x"}, "posix", box.Path("posix/SETUP.EXE"));
    EXPECT_EQ(posix.exitCode, 1) << posix.out;
    const DosRun dos = RunInDosBox(box, "dos", "SETUP.EXE x");
    EXPECT_EQ(dos.exitCode, 1) << dos.out;
    EXPECT_EQ(dos.out, DosPresentation(posix.out));
    EXPECT_FALSE(box.Exists("dos/BAD.TXT"));
  }
}

// "Zażółć gęślą jaźń" in code page 852, as a comment holds it.
const std::string kPolishCp852 = "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4";

TEST(DosHost, TheCommentWaitEndsByAKeyOrByItsTimeout) {
  DOS_PROGRAMS_ONLY();
  using namespace sfx;
  Sandbox box;
  WriteDosSetup(box, {Comment(kPolishCp852), StoredFile("A.TXT", "a")}, "Etykieta");
  std::filesystem::copy_file(DosProgram("PUTKEY.EXE"), box.Path("dos/PUTKEY.EXE"));
  const std::string expected =
      "\nSETUP - samorozpakowująca się paczka\n"
      "  programu Zelt  *  wersja 2.3\nEtykieta\n\n\n"
      "Zażółć gęślą jaźń\nA.TXT\n";
  // A key waiting in the keyboard buffer ends the wait at once and is taken.
  const DosRun keyed = RunInDosBox(box, "dos", "SETUP.EXE x", {"PUTKEY.EXE"});
  EXPECT_EQ(keyed.exitCode, 0);
  EXPECT_EQ(keyed.out, expected);
  // Without a key the wait ends by itself, after about ten seconds.
  const DosRun waited = RunInDosBox(box, "dos", "SETUP.EXE x");
  EXPECT_EQ(waited.exitCode, 0);
  EXPECT_EQ(waited.out, expected);
  EXPECT_GT(waited.seconds - keyed.seconds, 7.0) << "the wait did not last its ten seconds";
}

TEST(DosHost, AFileRestoredInThisRunIsNeverReplacedByANameThatDosCutsToIt) {
  DOS_PROGRAMS_ONLY();
  using namespace sfx;
  Sandbox box;
  // Without the long-name services DOS makes LONGNAME.TXT of both names. The files before them
  // fill more than one chunk of the list of restored files that the stub looks through.
  std::vector<std::string> entries = {StoredFile("longname1.txt", "first")};
  std::string lines = "longname1.txt\n";
  for (int i = 0; i < 150; ++i) {
    const std::string name = "F" + std::to_string(1000 + i) + ".TXT";
    entries.push_back(StoredFile(name, name));
    lines += name + "\n";
  }
  entries.push_back(StoredFile("longname2.txt", "second"));
  entries.push_back(StoredFile("OTHER.TXT", "other"));
  WriteDosSetup(box, entries);
  // A file that stood there before the run is replaced as usual.
  box.WriteFile("dos/OTHER.TXT", "old");
  const DosRun dos = RunInDosBox(box, "dos", "SETUP.EXE x");
  EXPECT_EQ(dos.exitCode, 1);
  EXPECT_EQ(dos.out, "\nSETUP - samorozpakowująca się paczka\n  programu Zelt  *  wersja 2.3\n\n" +
                         lines + "longname2.txt <- Błąd utworzenia pliku!\nOTHER.TXT\n");
  EXPECT_EQ(box.ReadFile("dos/LONGNAME.TXT"), "first");
  EXPECT_EQ(box.ReadFile("dos/OTHER.TXT"), "other");
}

TEST(DosHost, DeviceNamesAreNeverRestored) {
  DOS_PROGRAMS_ONLY();
  using namespace sfx;
  Sandbox box;
  WriteDosSetup(
      box, {StoredFile("NUL.TXT", "x"), StoredFile("SUB\\aux", "y"), StoredFile("A.TXT", "a")});
  const DosRun dos = RunInDosBox(box, "dos", "SETUP.EXE x");
  EXPECT_EQ(dos.exitCode, 1);
  EXPECT_EQ(dos.out,
            "\nSETUP - samorozpakowująca się paczka\n  programu Zelt  *  wersja 2.3\n\n"
            "NUL.TXT <- Niedozwolona ścieżka!\nSUB\\aux <- Niedozwolona ścieżka!\nA.TXT\n");
  EXPECT_EQ(box.ReadFile("dos/A.TXT"), "a");
}

TEST(DosHost, TooLittleMemoryEndsWithItsMessageAndCode203) {
  DOS_PROGRAMS_ONLY();
  using namespace sfx;
  Sandbox box;
  WriteDosSetup(box, {StoredFile("A.TXT", "a")});
  std::filesystem::copy_file(DosProgram("EATMEM.EXE"), box.Path("dos/EATMEM.EXE"));
  // Enough memory to load the stub and print, not enough for its 32 KiB work buffer.
  const DosRun dos = RunInDosBox(box, "dos", "SETUP.EXE x", {"EATMEM.EXE 64"});
  EXPECT_EQ(dos.exitCode, 203);
  EXPECT_EQ(dos.out,
            "\nSETUP - samorozpakowująca się paczka\n  programu Zelt  *  wersja 2.3\n"
            "Za mało pamięci\n");
  EXPECT_FALSE(box.Exists("dos/A.TXT"));
}

TEST(DosHost, TheCheckedBuildStopsACopyPastTheEndOfASegment) {
  DOS_PROGRAMS_ONLY();
  const char* checked = std::getenv("ZELT_DOS_CHECKED");
  if (checked == nullptr || *checked != '1') GTEST_SKIP() << "for the checked build";
  Sandbox box;
  box.MakeDir("dos");
  std::filesystem::copy_file(DosProgram("OVERRUN.EXE"), box.Path("dos/OVERRUN.EXE"));
  const DosRun dos = RunInDosBox(box, "dos", "OVERRUN.EXE");
  EXPECT_EQ(dos.exitCode, 250);
  EXPECT_EQ(dos.out, "Segment overrun\n");
}

TEST(DosHost, ThePackerFindsTheDosStubByItsShortName) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  box.WriteFile("docs/A.TXT", "a");
  const RunResult r = box.Run({"a", "-szeltdos", "setup", "docs"}, ".", PosixZeltBinary());
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::string stub = FileBytes(BinDir() + "/zeltdos.sfx");
  ASSERT_FALSE(stub.empty()) << "no zeltdos.sfx beside the packer";
  EXPECT_LE(stub.size(), 48u * 1024) << "the DOS stub outgrew its 48 KiB";
  EXPECT_EQ(box.ReadFile("setup.exe").substr(0, stub.size()), stub);
  std::filesystem::rename(box.Path("setup.exe"), box.Path("SETUP.EXE"));
  std::filesystem::create_directory(box.Path("run"));
  std::filesystem::rename(box.Path("SETUP.EXE"), box.Path("run/SETUP.EXE"));
  const DosRun dos = RunInDosBox(box, "run", "SETUP.EXE x");
  EXPECT_EQ(dos.exitCode, 0) << dos.out;
  EXPECT_EQ(box.ReadFile("run/DOCS/A.TXT"), "a");
}

// The lines of HOSTFS.EXE (tests/dos/hostfs.cpp) split at their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The walk over DOS's own search, by long names (which fall back to the classic search where DOS
// has none, as in DOSBox) and by the classic search alone: every file once with its size, each
// directory's files before its subdirectories, every subdirectory walked whole before the next,
// and each search ended by "no more items" rather than a read error. The order of names within a
// directory is DOS's and is not asserted.
TEST(DosHost, TheDirectorySearchWalksTheTreeInTheOrderDosGivesIt) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  box.WriteFile("c/TREE/ONE.TXT", "one");
  box.WriteFile("c/TREE/TWO.DAT", "three");
  box.WriteFile("c/TREE/SUB/A.DAT", "aaaaa");
  box.WriteFile("c/TREE/SUB/DEEP/B.DAT", "bbbbbbb");
  box.WriteFile("c/TREE/SUB/DEEP/C", "");
  box.WriteFile("c/TREE/OTHER/D.TXT", "d");
  box.MakeDir("c/TREE/EMPTY");
  std::filesystem::copy_file(DosProgram("HOSTFS.EXE"), box.Path("c/HOSTFS.EXE"));
  const std::multiset<std::string> files = {"ONE.TXT|3",      "TWO.DAT|5",
                                            "SUB\\A.DAT|5",   "SUB\\DEEP\\B.DAT|7",
                                            "SUB\\DEEP\\C|0", "OTHER\\D.TXT|1"};
  for (const char* mode : {"W", "L"}) {
    SCOPED_TRACE(mode);
    const DosRun dos = RunInDosBox(box, "c", std::string("C:\\HOSTFS.EXE ") + mode, {}, "\\TREE");
    ASSERT_EQ(dos.exitCode, 0) << dos.out;
    const std::vector<std::string> lines = Lines(dos.out);
    std::multiset<std::string> found;
    std::vector<std::string> open = {""};  // the directories being walked, innermost last
    std::vector<bool> inSubdirectories = {false};
    int ends = 0;
    for (const std::string& line : lines) {
      if (line.starts_with("end ")) {
        const std::string rest = line.substr(4);
        ASSERT_EQ(rest.substr(0, rest.find('|')), open.back()) << dos.out;
        // 18: no more items; a directory without files may also end its first search with 2.
        const std::string codes = rest.substr(rest.find('|') + 1);
        EXPECT_TRUE(codes == "18|18" || codes == "2|18") << line;
        open.pop_back();
        inSubdirectories.pop_back();
        ++ends;
        continue;
      }
      ASSERT_FALSE(open.empty()) << dos.out;
      ASSERT_TRUE(line.starts_with(open.back())) << line << " outside " << open.back();
      if (line.ends_with("\\")) {
        inSubdirectories.back() = true;
        open.push_back(line);
        inSubdirectories.push_back(false);
        continue;
      }
      EXPECT_FALSE(inSubdirectories.back()) << line << " after a subdirectory of its own";
      found.insert(line);
    }
    EXPECT_TRUE(open.empty()) << dos.out;
    EXPECT_EQ(ends, 5) << dos.out;  // the tree and its four directories
    EXPECT_EQ(found, files) << dos.out;
  }
}

// Replacing a file on DOS, whose rename refuses an existing target: the new file takes the old
// one's place and nothing else is left in the directory; with no file at the target it is a
// plain rename.
TEST(DosHost, ReplacingAFileLeavesTheNewOneAloneInItsPlace) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  box.WriteFile("c/A/OLD.ZEL", "the old archive");
  box.WriteFile("c/A/TEMP", "the new archive");
  box.WriteFile("c/A/TEMP2", "another");
  std::filesystem::copy_file(DosProgram("HOSTFS.EXE"), box.Path("c/HOSTFS.EXE"));
  DosRun dos = RunInDosBox(box, "c", "HOSTFS.EXE R A\\TEMP A\\OLD.ZEL");
  EXPECT_EQ(dos.out, "replaced\n");
  dos = RunInDosBox(box, "c", "HOSTFS.EXE R A\\TEMP2 A\\NEW.ZEL");
  EXPECT_EQ(dos.out, "replaced\n");
  EXPECT_EQ(box.List("c/A"), (std::vector<std::string>{"NEW.ZEL", "OLD.ZEL"}));
  EXPECT_EQ(box.ReadFile("c/A/OLD.ZEL"), "the new archive");
  EXPECT_EQ(box.ReadFile("c/A/NEW.ZEL"), "another");
}

// The packer's pending-file queue in real mode keeps its records and index in DOS blocks beyond
// the data segment: 2 000 files of a tree fit, each found again by its key and given back in the
// order found; where memory runs out the run ends through the new handler with exit code 203.
TEST(DosHost, ThePendingFileQueueHoldsATreeOf2000FilesAndEndsWith203WhereMemoryRunsOut) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  box.MakeDir("c");
  std::filesystem::copy_file(DosProgram("QUEUE.EXE"), box.Path("c/QUEUE.EXE"));
  DosRun dos = RunInDosBox(box, "c", "QUEUE.EXE 2000");
  EXPECT_EQ(dos.exitCode, 0);
  EXPECT_EQ(dos.out, "queued 2000\nok\n");
  std::filesystem::copy_file(DosProgram("EATMEM.EXE"), box.Path("c/EATMEM.EXE"));
  // Room for the program, its data segment and some blocks of 64 KiB, too few for 2 000 files.
  dos = RunInDosBox(box, "c", "QUEUE.EXE 2000", {"EATMEM.EXE 220"});
  EXPECT_EQ(dos.exitCode, 203);
  ASSERT_TRUE(dos.out.starts_with("memory gone after ")) << dos.out;
  const int queued = std::atoi(dos.out.c_str() + 18);
  EXPECT_GT(queued, 0) << dos.out;
  EXPECT_LT(queued, 2000) << dos.out;
}

}  // namespace
}  // namespace zelt::e2e
