// Deleting whole archives and single entries, through a copy and in place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

// A one-byte string for joining with +, because a plain "\0" literal would add nothing. It must
// stay defined above kEntries: objects at namespace scope are initialised in order of definition,
// and FileEntry reads it while kEntries is being built.
const std::string nul(1, '\0');

// The zero byte closes the field list, and the data follows it uncompressed, so tests can compare
// whole archives byte for byte.
std::string FileEntry(const std::string& name, const std::string& data) {
  return Entry(name, "Archive",
               FileFields(static_cast<std::uint32_t>(data.size()), 0x20, kJune1999) + nul + data);
}

// The tests pick these by index, so the order matters. Names are stored with backslashes, while
// the program prints them with slashes.
const std::vector<std::string> kEntries = {
    FileEntry("A.TXT", "first"), FileEntry("DIR\\B.TXT", "second"),
    FileEntry("DIR\\C.DOC", "third"), FileEntry("D.TXT", std::string(100000, 'd')),
    FileEntry("E.TXT", "last")};

TEST(Delete, WholeArchivesWithAndWithoutStub) {
  Sandbox box;
  box.WriteFile("plain.zel", Archive(kEntries));
  RunResult r = box.Run({"d", "plain"});
  EXPECT_EQ(r.out, kBanner + "Kasuję paczkę plain.zel\n\nOK.\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(box.Exists("plain.zel"));

  // With a stub in front, deleting the whole archive leaves the file in place, cut down to the
  // bytes of the stub.
  box.WriteFile("self.exe", Archive(kEntries, "", "#!stub program bytes"));
  r = box.Run({"d", "self.exe"});
  EXPECT_EQ(r.out, kBanner + "Kasuję paczkę self.exe\n\nOK.\n");
  EXPECT_EQ(box.ReadFile("self.exe"), "#!stub program bytes");

  r = box.Run({"d"});
  EXPECT_EQ(r.out, kBanner + "Musisz podać nazwę paczki\n");

  // An exclusion written before the name still counts: nothing is selected, nothing removed.
  box.WriteFile("keep.zel", Archive(kEntries));
  r = box.Run({"d", "-xa.txt", "keep"});
  EXPECT_EQ(r.out, kBanner + "Kasuję pliki z paczki keep.zel\n\n\nOK.\n");
  EXPECT_EQ(box.ReadFile("keep.zel"), Archive(kEntries));
}

// Both ways of removing entries give the same archive.
TEST(Delete, SelectedEntriesThroughACopyAndInPlace) {
  const struct {
    std::vector<std::string> masks;
    std::vector<int> kept;
    std::string lines;
  } cases[] = {
      {{"dir"}, {0, 3, 4}, "DIR/B.TXT\nDIR/C.DOC\n"},
      {{"*/*.txt", "-xd.txt"}, {2, 3}, "A.TXT\nDIR/B.TXT\nE.TXT\n"},
      {{"e.txt"}, {0, 1, 2, 3}, "E.TXT\n"},
      {{"*/*.*"}, {}, "A.TXT\nDIR/B.TXT\nDIR/C.DOC\nD.TXT\nE.TXT\n"},
      {{"nothing"}, {0, 1, 2, 3, 4}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> kept;
    for (int i : c.kept) kept.push_back(kEntries[i]);
    // Label and stub must survive both ways. When every entry goes, the result is an archive
    // without entries, not a missing file.
    const std::string expected = Archive(kept, "Etykieta", "STUB");
    for (const bool inPlace : {false, true}) {
      Sandbox box;
      box.WriteFile("a.zel", Archive(kEntries, "Etykieta", "STUB"));
      std::vector<std::string> args{"d", "a"};
      if (inPlace) args.push_back("-n");
      args.insert(args.end(), c.masks.begin(), c.masks.end());
      const RunResult r = box.Run(args);
      EXPECT_EQ(r.out, kBanner + "Kasuję pliki z paczki a.zel\n\n" + c.lines + "\nOK.\n")
          << c.lines;
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_EQ(box.ReadFile("a.zel"), expected) << c.lines << (inPlace ? " in place" : " copy");
      EXPECT_EQ(box.List(), std::vector<std::string>{"a.zel"});
    }
  }
}

// An unchanged inode number shows that the archive was edited itself and not replaced by a copy
// under the same name.
TEST(Delete, InPlaceKeepsTheFrontUntouched) {
  Sandbox box;
  const std::string original = Archive(kEntries);
  box.WriteFile("a.zel", original);
  struct stat before, st;
  stat(box.Path("a.zel").c_str(), &before);
  box.Run({"d", "-n", "a", "e.txt"});
  const std::string after = box.ReadFile("a.zel");
  // The same file, cut after the trailer written over the last entry's place.
  stat(box.Path("a.zel").c_str(), &st);
  EXPECT_EQ(st.st_ino, before.st_ino);
  // The trailer takes 9 bytes: a zero byte, "Zelm" and a 32-bit zero. Stepping back over it and
  // over E.TXT gives the offset where the new trailer must begin.
  const std::size_t lastEntry = original.size() - 9 - kEntries[4].size();
  EXPECT_EQ(after.substr(0, lastEntry), original.substr(0, lastEntry));
  EXPECT_EQ(after.size(), lastEntry + 9);
}

TEST(Delete, TheCommentGoesWhenItsNameIsSelectedAndANewStubReplacesTheOld) {
  Sandbox box;
  // A comment is an entry like the others, but its Size field is 16 bits wide.
  const std::string comment = Entry("Comment", "Comment", Field("Size", U16(3)) + nul + "abc");
  box.WriteFile("a.zel", Archive({comment, kEntries[0]}));
  box.Run({"d", "a", "comment"});
  EXPECT_EQ(box.ReadFile("a.zel"), Archive({kEntries[0]}));

  box.WriteFile("new.sfx", "NEWSTUB");
  box.WriteFile("b.zel", Archive(kEntries, "", "OLD"));
  // The stub is named without its extension, and new.sfx is found.
  const RunResult r = box.Run({"d", "-s./new", "b.zel", "a.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(box.ReadFile("b.zel"),
            Archive(std::vector<std::string>(kEntries.begin() + 1, kEntries.end()), "", "NEWSTUB"));
}

TEST(Delete, AnUnwritableDirectoryLeavesTheArchiveWhole) {
  SKIP_FOR_WINDOWS_PROGRAMS("permission bits");
  Sandbox box;
  box.WriteFile("ro/a.zel", Archive(kEntries), 0, 0644);
  // The other user must be able to pass through the sandbox directory, while "ro" itself refuses
  // new files. Root would ignore these bits, hence the unprivileged run.
  chmod(box.Dir().c_str(), 0755);
  chmod(box.Path("ro").c_str(), 0555);
  const RunResult r = box.RunAsUnprivileged({"d", "ro/a", "a.txt"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Nie mogę utworzyć paczki ro/a.zel\n"), std::string::npos) << r.out;
  EXPECT_EQ(box.ReadFile("ro/a.zel"), Archive(kEntries));
}

TEST(Delete, InterruptingTheCopyLeavesTheOldArchive) {
  // Under Wine a break sent from outside was seen to end the program as a kill.
  SKIP_FOR_WINDOWS_PROGRAMS("a break sent as a POSIX signal");
  Sandbox box;
  // 64 MiB of data keep the copy running long enough for the break to land inside it.
  const std::string original =
      Archive({FileEntry("A.TXT", "a"), FileEntry("BIG.BIN", Random(64 << 20, 5))});
  box.WriteFile("a.zel", original);
  // Holds once a file other than a.zel has grown past 4 MiB, so the break comes after copying has
  // begun and well before its end.
  const auto copyGrew = box.NewFileGrew(".", {"a.zel"}, 4u << 20);
  const RunResult r = box.RunInterrupted({"d", "a", "a.txt"}, copyGrew);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(box.ReadFile("a.zel"), original);
  EXPECT_EQ(box.List(), std::vector<std::string>{"a.zel"});
}

}  // namespace
}  // namespace zelt::e2e

namespace zelt::e2e {
namespace {

// A 14-byte archive whose label claims a byte that is the trailer's: nothing can be walked, so
// nothing is rewritten, and no temporary file is made for it.
TEST(Delete, RefusedOnAnArchiveWhoseLabelRunsIntoTheTrailer) {
  // The byte 01 at offset 4 is the label's length, so the label would take offset 5. The trailer
  // already starts there, since 14 - 9 = 5.
  const std::string broken = std::string("Zelm\x01", 5) + std::string(1, '\0') + "Zelm" + U32(0);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"d", "arch", "x"},
                                               {"d", "-n", "arch", "x"},
                                               {"a", "arch", "new"}}) {
    Sandbox box;
    box.WriteFile("arch.zel", broken);
    box.WriteFile("new", "new");
    const RunResult r = box.Run(args);
    EXPECT_EQ(r.out, kBanner + "Paczka arch.zel jest uszkodzona\n") << args[0];
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(box.ReadFile("arch.zel"), broken);
    // The list also shows that the refused "a" left its input file alone.
    EXPECT_EQ(box.List(), (std::vector<std::string>{"arch.zel", "new"}));
  }
}

}  // namespace
}  // namespace zelt::e2e
