// The command t: every selected entry decoded as x would restore it, nothing written. Its lines,
// sizes line and exit code are those of x, followed by "Paczka jest w porządku" when nothing was
// damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

using sfx::ArchivePart;
using sfx::Block;
using sfx::BlockFile;
using sfx::Lz;
using sfx::Record;
using sfx::Rle;
using sfx::StoredFile;
using sfx::WithBodyLength;

const std::string kSound = "Paczka jest w porządku\n";

// Every file and directory below the sandbox with its contents and time, to show that a run
// changed nothing.
std::map<std::string, std::string> Snapshot(const Sandbox& box) {
  std::map<std::string, std::string> state;
  for (const auto& e : std::filesystem::recursive_directory_iterator(box.Dir())) {
    const std::string path = e.path().lexically_relative(box.Dir()).string();
    const std::string time = std::to_string(e.last_write_time().time_since_epoch().count());
    state[path] = e.is_regular_file() ? box.ReadFile(path) + "@" + time : "dir@" + time;
  }
  return state;
}

// The output after its first line ("Sprawdzam paczkę ..." or "Rozpakowuję paczkę ...").
std::string AfterFirstLine(const std::string& out) {
  const std::size_t first = out.find('\n', kBanner.size());
  return first == std::string::npos ? out : out.substr(first + 1);
}

TEST(TestCommand, SoundArchivesOfEveryMethodBehindAStubWithAComment) {
  Sandbox box;
  box.WriteFile("src/stored.txt", Text(20000));
  box.WriteFile("src/lz0.txt", Text(50000));
  box.WriteFile("src/lz4.bin", Text(30000) + Random(5000, 1));
  box.WriteFile("src/lz8.txt", Text(17000));
  box.WriteFile("src/rle.bin", std::string(40000, 'r') + Random(100, 2));
  box.WriteFile("src/empty", "");
  box.MakeDir("src/hollow/inner");
  box.WriteFile("opis.txt", "Komentarz paczki");
  const struct {
    const char* method;
    const char* file;
  } parts[] = {{"-m0", "src/stored.txt"}, {"-ml0", "src/lz0.txt"}, {"-ml4", "src/lz4.bin"},
               {"-ml8", "src/lz8.txt"},   {"-mr", "src/rle.bin"},  {"-m0", "src/empty"},
               {"-m0", "src/hollow"}};
  ASSERT_EQ(box.Run({"a", "-szeltsfx", "-zopis.txt", "arch", "src/stored.txt", "-m0"}).exitCode, 0);
  for (const auto& p : parts) ASSERT_EQ(box.Run({"a", "arch.exe", p.file, p.method}).exitCode, 0);

  const auto before = Snapshot(box);
  RunResult r = box.Run({"t", "arch.exe"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, kBanner +
                       "Sprawdzam paczkę arch.exe\n\n"
                       "src/stored.txt\nsrc/lz0.txt\nsrc/lz4.bin\nsrc/lz8.txt\nsrc/rle.bin\n"
                       "src/empty\nsrc/hollow/inner/\n\n"
                       "    159 kB   <-     53 kB\n" +
                       kSound);
  EXPECT_EQ(Snapshot(box), before);  // nothing written, the comment not saved anywhere

  // The lines and the sizes are those of x, in a directory where x writes everything.
  box.MakeDir("out");
  const RunResult x = box.Run({"x", "../arch.exe"}, "out");
  std::string xLines = AfterFirstLine(x.out);
  const std::string shownComment = "\nKomentarz paczki\n";
  ASSERT_NE(xLines.find(shownComment), std::string::npos) << x.out;
  xLines.erase(xLines.find(shownComment), shownComment.size());
  EXPECT_EQ(AfterFirstLine(r.out), xLines + kSound);

  // Masks and exclusions select as for x; a word ending in '/' is a mask, not a destination.
  r = box.Run({"t", "arch.exe", "src/*.txt", "-xsrc/lz8.txt"});
  EXPECT_EQ(AfterFirstLine(r.out).rfind("\nsrc/stored.txt\nsrc/lz0.txt\n\n", 0), 0u) << r.out;
  EXPECT_EQ(r.exitCode, 0);
  // A comment file named with -z is not written either.
  const auto beforeComment = Snapshot(box);
  r = box.Run({"t", "arch.exe", "-zsaved.txt"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Snapshot(box), beforeComment);
  r = box.Run({"t", "arch.exe", "src/"});
  EXPECT_NE(r.out.find("src/hollow/inner/\n\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.exitCode, 0);
}

TEST(TestCommand, ThePackersOwnFile) {
  Sandbox box;
  box.WriteFile("a.txt", Text(3000));
  ASSERT_EQ(box.Run({"a", "-s", "self", "a.txt"}).exitCode, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"t"}, std::vector<std::string>{"t", "."}}) {
    const RunResult r = box.Run(args, ".", box.Path("self.exe"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\n\na.txt\n\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - kSound.size()), kSound);
  }
}

TEST(TestCommand, DamagedArchivesBuiltByteByByte) {
  const std::string stored3 = StoredFile("BAD", "abc");
  const std::string damaged = "BAD <- Uszkodzone dane!\n";
  const std::string walkDamaged = "Reszta paczki jest uszkodzona\n";
  struct Case {
    const char* what;
    std::string record;  // an entry named BAD, between two sound ones
    std::string lines;   // what follows the first entry's line
  };
  const std::vector<Case> cases = {
      {"block of no bytes", BlockFile("BAD", 3, Block("", 0, "") + Block("", 3, "abc")),
       damaged + "LAST.TXT\n"},
      {"block longer than what remains", BlockFile("BAD", 3, Block("", 5, "abcde")),
       damaged + "LAST.TXT\n"},
      {"short descriptor first", BlockFile("BAD", 3, Block(std::string(1, '\0'), 3, "abc")),
       damaged + "LAST.TXT\n"},
      {"stored data past the body", Record("BAD", "Archive", Field("Size", U32(10)) + '\0' + "abc"),
       damaged + "LAST.TXT\n"},
      {"blocks end before the size", BlockFile("BAD", 10, Block("", 3, "abc")),
       damaged + "LAST.TXT\n"},
      {"LZ stream runs out", BlockFile("BAD", 100, Block(Lz(), 100, "")), damaged + "LAST.TXT\n"},
      {"LZ distance before the start",
       BlockFile("BAD", 4,
                 Block(Lz(), 4,
                       std::string("\x00\x60"
                                   "a\x10",
                                   4))),
       damaged + "LAST.TXT\n"},
      {"RLE run longer than the block", BlockFile("BAD", 5, Block(Rle(), 5, "\x84q")),
       damaged + "LAST.TXT\n"},
      {"field list past the body", WithBodyLength(stored3, 12), damaged + walkDamaged},
      {"body running into the trailer", WithBodyLength(stored3, 0x100000), walkDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.WriteFile("odd.zel", ArchivePart(0, "",
                                         {StoredFile("FIRST.TXT", "first"), c.record,
                                          StoredFile("LAST.TXT", "last")}));
    const auto before = Snapshot(box);
    const RunResult r = box.Run({"t", "odd"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, kBanner + "Sprawdzam paczkę odd.zel\n\nFIRST.TXT\n" + c.lines +
                         "\n      1 kB   <-      1 kB\n");
    EXPECT_EQ(Snapshot(box), before);
    // Whatever the damage, t says what x says.
    box.MakeDir("out");
    const RunResult x = box.Run({"x", "../odd"}, "out");
    EXPECT_EQ(AfterFirstLine(r.out), AfterFirstLine(x.out));
    EXPECT_EQ(r.exitCode, x.exitCode);
  }
}

TEST(TestCommand, RefusedNamesAndMissingArchives) {
  Sandbox box;
  box.WriteFile("odd.zel", ArchivePart(0, "", {StoredFile("..\\evil", "e")}));
  RunResult r = box.Run({"t", "odd"});
  EXPECT_EQ(r.out, kBanner +
                       "Sprawdzam paczkę odd.zel\n\n../evil <- Niedozwolona ścieżka!\n\n"
                       "      1 kB   <-      1 kB\n");
  EXPECT_EQ(r.exitCode, 1);

  r = box.Run({"t", "none"});
  EXPECT_EQ(r.out, kBanner + "Nie mogę znaleźć paczki none.zel\n");
  EXPECT_EQ(r.exitCode, 1);
  box.WriteFile("plain.zel", "no archive here");
  r = box.Run({"t", "plain"});
  EXPECT_EQ(r.out, kBanner + "Plik plain.zel nie jest paczką Z\n");
  EXPECT_EQ(r.exitCode, 1);
}

}  // namespace
}  // namespace zelt::e2e
