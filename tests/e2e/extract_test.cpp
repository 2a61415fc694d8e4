// Extraction: round trips through the packer, destinations, masks, the up-to-date rule, archives
// built byte by byte with odd and damaged entries, unsafe names, interruption.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

const std::time_t kJune = UtcTime(1999, 6, 15, 12, 30, 0);

struct TreeFile {
  std::string contents;
  std::time_t time;
  bool readOnly;
};

// Relative path → file of the tree the round trips use.
std::map<std::string, TreeFile> VariedTree() {
  // The sizes sit around the default block of 16 kB: 16384 bytes fill one block exactly, 16385
  // leave one byte for a second. `several` holds 120000 bytes, eight blocks, and turns from text
  // to random bytes at 70000, inside the fifth block (4 * 16384 = 65536). Each file has its own
  // time, so a time given to the wrong file shows, and all seconds are even, which a DOS time with
  // its two-second steps can hold.
  return {
      {"empty", {"", kJune, false}},
      {"one", {"x", kJune + 2, false}},
      {"block", {Text(16384), kJune + 4, false}},
      {"block1", {Text(16385), kJune + 6, false}},
      {"several", {Text(70000) + Random(20000, 5) + Text(30000), kJune + 8, false}},
      {"random.bin", {Random(1 << 20, 9), kJune + 10, false}},
      {"text.txt", {Text(1 << 20), kJune + 12, false}},
      {"zażółć/gęślą jaźń.txt", {"Polish", kJune + 14, false}},
      {"deep/er/est/file", {"nested", kJune + 16, false}},
      {"ro.txt", {"read only", kJune + 18, true}},
  };
}

void MakeTree(const Sandbox& box, const std::string& root) {
  for (const auto& [path, f] : VariedTree())
    box.WriteFile(root + "/" + path, f.contents, f.time, f.readOnly ? 0444 : 0644);
  box.MakeDir(root + "/hollow/inner");
}

void ExpectTree(const Sandbox& box, const std::string& root, const std::string& context) {
  for (const auto& [path, f] : VariedTree()) {
    const std::string p = root + "/" + path;
    ASSERT_TRUE(box.Exists(p)) << context << ": " << p;
    EXPECT_EQ(box.ReadFile(p), f.contents) << context << ": " << p;
    EXPECT_EQ(box.TimeOf(p), f.time) << context << ": " << p;
    // Only the owner's write bit is compared: 0444 has it clear and 0644 has it set, while the
    // other bits may depend on the creation mask.
    EXPECT_EQ((box.ModeOf(p) & 0200) == 0, f.readOnly) << context << ": " << p;
  }
  EXPECT_TRUE(std::filesystem::is_directory(box.Path(root + "/hollow/inner"))) << context;
}

TEST(Extract, RoundTripsEveryMethod) {
  Sandbox box;
  MakeTree(box, "src");
  // -ml5 to -ml8 are accepted too, though the usage text names only 0 to 4. -b1 and -b32 are the
  // ends of the block range (-b0 and -b33 are option errors) and run with the default method; with
  // -b1 the file `block` takes 16 blocks.
  for (const std::string option : {"-m0", "-ml0", "-ml1", "-ml2", "-ml3", "-ml4", "-ml5", "-ml6",
                                   "-ml7", "-ml8", "-mr", "-b1", "-b32"}) {
    const std::string out = "out" + option;
    ASSERT_EQ(box.Run({"a", option, "arch" + option, "src"}).exitCode, 0) << option;
    box.MakeDir(out);
    const RunResult r = box.Run({"x", "../arch" + option}, out);
    ASSERT_EQ(r.exitCode, 0) << option << r.out;
    ExpectTree(box, out + "/src", option);
  }
}

TEST(Extract, FlatModeDestinationsAndMasks) {
  Sandbox box;
  box.WriteFile("a/x.txt", "from a", kJune);
  // One minute newer than a/x.txt. In flat mode both become OUT/x.txt, and without -a the
  // up-to-date rule lets the second replace the first only because it is newer.
  box.WriteFile("b/x.txt", "from b", kJune + 60);
  box.WriteFile("b/y.doc", "doc", kJune);
  box.MakeDir("c/empty");
  box.Run({"a", "arch", "a", "b", "c"});

  // e: every file flat in the destination; the later x.txt wins; directories are not made.
  RunResult r = box.Run({"e", "arch", "OUT/"});
  EXPECT_EQ(r.out.find(kBanner + "Rozpakowuję paczkę arch.zel do katalogu OUT/\n"), 0u) << r.out;
  EXPECT_EQ(box.ReadFile("OUT/x.txt"), "from b");
  EXPECT_EQ(box.List("OUT"), (std::vector<std::string>{"x.txt", "y.doc"}));
  EXPECT_EQ(r.exitCode, 0);

  // x with a mask and an exclusion; "./" as the destination prints nothing for it.
  box.MakeDir("m");
  // The mask takes a/x.txt and b/x.txt, and -xa then drops the first; b/y.doc and c/empty do not
  // match the mask.
  r = box.Run({"x", "../arch", "./", "*/*.txt", "-xa"}, "m");
  EXPECT_NE(r.out.find("Rozpakowuję paczkę ../arch.zel\n"), std::string::npos) << r.out;
  EXPECT_EQ(box.List("m"), (std::vector<std::string>{"b"}));
  EXPECT_EQ(box.List("m/b"), (std::vector<std::string>{"x.txt"}));

  // A word that is not a destination stays a mask.
  box.MakeDir("w");
  box.Run({"x", "../arch", "c"}, "w");
  EXPECT_EQ(box.List("w"), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(std::filesystem::is_directory(box.Path("w/c/empty")));

  // The closing line: unpacked against the entries' size.
  box.MakeDir("s");
  r = box.Run({"x", "../arch"}, "s");
  // The three files hold 6 + 6 + 3 = 15 bytes, so the sizes are rounded up to a whole kilobyte
  // here, not down to 0.
  const std::string closing = "\n\n      1 kB   <-      1 kB\n";
  EXPECT_EQ(r.out.substr(r.out.size() - closing.size()), closing) << r.out;
}

TEST(Extract, UpToDateRuleAndReadOnlyReplacement) {
  Sandbox box;
  box.WriteFile("f.txt", "archived", kJune, 0444);
  box.Run({"a", "arch", "f.txt"});
  box.MakeDir("o");
  // An equal time already counts as up to date: with kJune the file on disk is kept, one a minute
  // older is replaced, and -a replaces even a newer one.
  struct Case {
    std::time_t diskTime;
    std::vector<std::string> extra;
    bool replaced;
  } cases[] = {
      {kJune, {}, false},
      {kJune + 60, {}, false},
      {kJune - 60, {}, true},
      {kJune + 60, {"-a"}, true},
  };
  for (const auto& c : cases) {
    box.WriteFile("o/f.txt", "on disk", c.diskTime, 0444);
    std::vector<std::string> args{"x", "../arch"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult r = box.Run(args, "o");
    EXPECT_EQ(box.ReadFile("o/f.txt"), c.replaced ? "archived" : "on disk") << c.diskTime;
    EXPECT_EQ(r.out.find("f.txt\n") != std::string::npos, c.replaced) << r.out;
    EXPECT_EQ(box.ModeOf("o/f.txt") & 0222, 0u);  // read-only again
  }
}

// New files and files that replace old ones (written under a temporary name first) end alike:
// the usual mode for new files, without the write permissions when the entry is read-only, with
// the owner's write permission when it is not (even where the creation mask takes it away), and
// the entry's time.
TEST(Extract, NewAndReplacedFilesGetTheirModeAndTime) {
  SKIP_FOR_WINDOWS_PROGRAMS("permission bits and the creation mask");
  Sandbox box;
  box.WriteFile("d/ro.txt", "read only", kJune, 0444);
  box.WriteFile("d/rw.txt", "writable", kJune + 2, 0644);
  box.Run({"a", "arch", "d"});
  // umask can only be read by setting it, so it is cleared and put back at once.
  const mode_t usual = umask(0);
  umask(usual);
  struct Case {
    bool replacing;
    mode_t mask;
  };
  // Under 0277 a writable entry gets 0666 & ~0277 = 0400, and the owner's write bit added makes
  // 0600; the read-only one gets 0444 & ~0277 = 0400. The trace prints the mask in decimal, so
  // 0277 reads as 191.
  for (const Case& c : {Case{false, usual}, Case{true, usual}, Case{false, 0277}}) {
    SCOPED_TRACE((c.replacing ? "replacing, mask " : "new, mask ") + std::to_string(c.mask));
    box.MakeDir("o");
    if (c.replacing) {
      // The old files have the opposite permissions of their entries, so a mode carried over from
      // the old file would fail below. They are also older than the entries, or they would be
      // kept.
      box.WriteFile("o/d/ro.txt", "older", kJune - 60, 0644);
      box.WriteFile("o/d/rw.txt", "older", kJune - 60, 0444);
    }
    // The program inherits the mask. It is set around the run alone, so that what the test itself
    // makes keeps its usual mode.
    umask(c.mask);
    const RunResult r = box.Run({"x", "../arch"}, "o");
    umask(usual);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(box.ReadFile("o/d/ro.txt"), "read only");
    EXPECT_EQ(box.ReadFile("o/d/rw.txt"), "writable");
    EXPECT_EQ(box.ModeOf("o/d/ro.txt") & 07777, 0444 & ~c.mask);
    EXPECT_EQ(box.ModeOf("o/d/rw.txt") & 07777, (0666 & ~c.mask) | 0200);
    EXPECT_EQ(box.TimeOf("o/d/ro.txt"), kJune);
    EXPECT_EQ(box.TimeOf("o/d/rw.txt"), kJune + 2);
    EXPECT_EQ(box.List("o/d"), (std::vector<std::string>{"ro.txt", "rw.txt"}));
    // A directory made as 0777 under the mask 0277 ends up as 0500, and without write permission
    // on it an ordinary owner could not remove the files inside.
    std::filesystem::permissions(box.Path("o/d"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    std::filesystem::remove_all(box.Path("o"));
  }
}

TEST(Extract, CommentsGoToTheConsoleAFileOrNowhere) {
  Sandbox box;
  box.WriteFile("d/a.txt", "a");
  box.WriteFile("c.txt", "Komentarz: żółw");
  box.Run({"a", "-zc.txt", "arch", "d"});
  RunResult r = box.Run({"x", "arch", "o1/"});
  EXPECT_NE(r.out.find("\nKomentarz: żółw\n"), std::string::npos) << r.out;
  EXPECT_TRUE(box.Exists("o1/d/a.txt"));
  // -z with a file and no masks: only the comment, in UTF-8.
  r = box.Run({"x", "-zsaved.txt", "arch", "o2/"});
  EXPECT_EQ(box.ReadFile("saved.txt"), "Komentarz: żółw");
  EXPECT_FALSE(box.Exists("o2/d"));
  // A bare -z: nothing at all.
  r = box.Run({"x", "-z", "arch", "o3/"});
  EXPECT_EQ(r.out.find("Komentarz"), std::string::npos);
  EXPECT_FALSE(box.Exists("o3/d"));
}

// Exit code 1 goes with a refused name or damaged data; a type, field or method that is merely
// unknown, or a field that is missing, leaves it at 0.
struct OddCase {
  std::string name;
  std::string entry;         // one entry, built byte by byte
  std::string expectedLine;  // what the entry's line reads ("" = no line)
  std::string file;          // the output file expected, "" = none
  std::string contents;      // its contents
  int exitCode;
};

TEST(Extract, ArchivesBuiltByteByByte) {
  const std::string nul(1, '\0');
  // An entry with these two fields keeps its data in blocks: a counted method, the unpacked size,
  // for packed data also the packed size, then the bytes. Without them the data follows the fields
  // as it is.
  const std::string comp = Field("Comp", nul) + Field("Block", U16(16384));
  // "abcabcabcabc" packed at level 0 (a match of 9 after three literals).
  const std::string lzBlock = Counted(kLz0) + U16(12) + U16(6) +
                              std::string(
                                  "\x00\x11"
                                  "abc\x02",
                                  6);
  // An unknown type or a missing size passes without a line. An unknown method still gives a file,
  // filled with zeros to the block's unpacked size of 4. Refused names are printed with slashes
  // for backslashes and ? for the zero byte; a stored slash is refused, though `a\b` would print
  // the same. Among the damaged ones are a block of 0 bytes, one of 4 in a file of 3, and 9 bytes
  // where 100 are promised; no file remains of them.
  const std::vector<OddCase> cases = {
      {"unknown type", Entry("T.TXT", "Other", "junk"), "", "", "", 0},
      {"unknown fields",
       Entry(
           "U.TXT", "Archive",
           Field("Note", "x") + FileFields(2, 0x20, kJune1999) + Field("Size", "zz") + nul + "hi"),
       "U.TXT\n", "U.TXT", "hi", 0},
      {"unknown method",
       Entry("M.TXT", "Archive",
             FileFields(4, 0x20, kJune1999) + comp + nul +
                 Counted("RLE" + std::string("\0\x08\x09", 3)) + U16(4) + U16(2) + "zz"),
       "M.TXT\n", "M.TXT", std::string(4, '\0'), 0},
      {"missing time", Entry("N.TXT", "Archive", Field("Size", U32(1)) + nul + "n"), "N.TXT\n",
       "N.TXT", "n", 0},
      {"missing size", Entry("S.TXT", "Archive", nul + "data"), "", "", "", 0},
      {"lz block",
       Entry("L.TXT", "Archive", FileFields(12, 0x20, kJune1999) + comp + nul + lzBlock), "L.TXT\n",
       "L.TXT", "abcabcabcabc", 0},
      {"climbing name", Entry("..\\evil", "Archive", FileFields(1, 0x20, kJune1999) + nul + "e"),
       "../evil <- Niedozwolona ścieżka!\n", "", "", 1},
      {"rooted name", Entry("\\\\root", "Archive", FileFields(1, 0x20, kJune1999) + nul + "e"),
       "//root <- Niedozwolona ścieżka!\n", "", "", 1},
      {"drive name", Entry("C:\\..\\x", "Archive", FileFields(1, 0x20, kJune1999) + nul + "e"),
       "C:/../x <- Niedozwolona ścieżka!\n", "", "", 1},
      {"control character",
       Entry(std::string("a\0b", 3), "Archive", FileFields(1, 0x20, kJune1999) + nul + "e"),
       "a?b <- Niedozwolona ścieżka!\n", "", "", 1},
      {"slash name", Entry("a/b", "Archive", FileFields(1, 0x20, kJune1999) + nul + "e"),
       "a/b <- Niedozwolona ścieżka!\n", "", "", 1},
      {"zero block",
       Entry("Z.TXT", "Archive", FileFields(3, 0x20, kJune1999) + comp + nul + nul + U16(0)),
       "Z.TXT <- Uszkodzone dane!\n", "", "", 1},
      {"block too long",
       Entry("B.TXT", "Archive",
             FileFields(3, 0x20, kJune1999) + comp + nul + nul + U16(4) + "abcd"),
       "B.TXT <- Uszkodzone dane!\n", "", "", 1},
      {"repeat first",
       Entry("R.TXT", "Archive",
             FileFields(3, 0x20, kJune1999) + comp + nul + Counted(nul) + U16(3) + U16(3) + "abc"),
       "R.TXT <- Uszkodzone dane!\n", "", "", 1},
      {"cut short", Entry("C.TXT", "Archive", FileFields(100, 0x20, kJune1999) + nul + "only this"),
       "C.TXT <- Uszkodzone dane!\n", "", "", 1},
      {"bad distance",
       Entry("D.TXT", "Archive",
             FileFields(4, 0x20, kJune1999) + comp + nul + Counted(kLz0) + U16(4) + U16(4) +
                 std::string("\x00\x60"
                             "a\x10",
                             4)),
       "D.TXT <- Uszkodzone dane!\n", "", "", 1},
      {"long comp",
       Entry("P.TXT", "Archive",
             FileFields(1, 0x20, kJune1999) + Field("Comp", std::string(65, 'c')) +
                 Field("Block", U16(1)) + nul + "p"),
       "P.TXT <- Uszkodzone dane!\n", "", "", 1},
  };
  // Its restored file shows that the walk found its way past the odd entry, and its line marks
  // where the checked text ends.
  const std::string after =
      Entry("AFTER.TXT", "Archive", FileFields(5, 0x20, kJune1999) + nul + "after");
  for (const auto& c : cases) {
    Sandbox box;
    box.MakeDir("out");
    box.WriteFile("odd.zel", Archive({c.entry, after}));
    const RunResult r = box.Run({"x", "../odd"}, "out");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << r.out;
    // The search starts past the banner, so a blank line there cannot be mistaken for the one that
    // ends the heading. For a case without a line the text from here to AFTER.TXT is empty.
    const std::size_t body = r.out.find("\n\n", kBanner.size()) + 2;
    EXPECT_EQ(r.out.substr(body, r.out.find("AFTER.TXT\n") - body), c.expectedLine) << c.name;
    std::vector<std::string> files{"AFTER.TXT"};
    if (!c.file.empty()) {
      files.push_back(c.file);
      EXPECT_EQ(box.ReadFile("out/" + c.file), c.contents) << c.name;
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(box.List("out"), files) << c.name;  // nothing partial, nothing outside
    // A climbing name that got through would land here, beside `out`.
    EXPECT_EQ(box.List(), (std::vector<std::string>{"odd.zel", "out"})) << c.name;
  }
}

TEST(Extract, MissingTimeGivesTheStartOfTheEra) {
  Sandbox box;
  box.WriteFile(
      "t.zel",
      Archive({Entry("N.TXT", "Archive", Field("Size", U32(1)) + std::string(1, '\0') + "n")}));
  box.Run({"x", "t"});
  // 1 January 1980 is the earliest date a DOS time can hold.
  EXPECT_EQ(box.TimeOf("N.TXT"), UtcTime(1980, 1, 1, 0, 0, 0));
}

TEST(Extract, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  SKIP_FOR_WINDOWS_PROGRAMS(
      "symbolic links are a POSIX fixture; under Wine this was seen to flake");
  Sandbox box;
  box.WriteFile("f.txt", "archived", kJune);
  box.Run({"a", "arch", "f.txt"});
  box.WriteFile("target.txt", "must stay", kJune - 100);
  box.MakeDir("o");
  ASSERT_EQ(symlink(box.Path("target.txt").c_str(), box.Path("o/f.txt").c_str()), 0);
  box.Run({"x", "-a", "../arch"}, "o");
  EXPECT_EQ(box.ReadFile("target.txt"), "must stay");
  EXPECT_EQ(box.ReadFile("o/f.txt"), "archived");
  struct stat st;
  ASSERT_EQ(lstat(box.Path("o/f.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(Extract, ANamedPipeAtTheOutputNameDoesNotHoldTheProgramUp) {
  SKIP_FOR_WINDOWS_PROGRAMS("named pipes in the file system are a POSIX fixture");
  Sandbox box;
  box.WriteFile("f.txt", "archived", kJune);
  box.Run({"a", "arch", "f.txt"});
  box.MakeDir("o");
  // Opening a pipe normally waits for its other end, which nobody opens here, so a program that
  // did so would hang. The pipe is also newer than the entry, yet the entry is restored: the
  // up-to-date rule does not take it for an existing file.
  ASSERT_EQ(mkfifo(box.Path("o/f.txt").c_str(), 0644), 0);
  const RunResult r = box.Run({"x", "../arch"}, "o");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(box.ReadFile("o/f.txt"), "archived");
}

TEST(Extract, InterruptKeepsTheOldFileAndLeavesNothingPartial) {
  // Wine hands the signal on as a console break, but late enough that a busy machine may see
  // the extraction end first.
  SKIP_FOR_WINDOWS_PROGRAMS("a break that must land within the write of one file");
  Sandbox box;
  box.WriteFile("done.txt", "finished first", kJune);
  box.WriteFile("zbig.bin", Random(64 << 20, 4), kJune);
  box.Run({"a", "-m0", "arch", "done.txt", "zbig.bin"});
  // Older than the entry, so it is due to be replaced when the break comes.
  box.WriteFile("o/zbig.bin", "the old file", kJune - 100);
  // Both final names are left out, so only the file under its temporary name counts. Waiting for 4
  // MiB of the 64 puts the break well inside the write, with most of the data still to come.
  const auto partialGrew = box.NewFileGrew("o", {"zbig.bin", "done.txt"}, 4u << 20);
  const RunResult r = box.RunInterrupted({"x", "../arch"}, partialGrew, "o");
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(box.ReadFile("o/zbig.bin"), "the old file");
  // done.txt comes first in the archive and was complete before the break, so it stays.
  EXPECT_EQ(box.ReadFile("o/done.txt"), "finished first");
  EXPECT_EQ(box.List("o"), (std::vector<std::string>{"done.txt", "zbig.bin"}));
}

}  // namespace
}  // namespace zelt::e2e
