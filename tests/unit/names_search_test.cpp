/*
 * Checks DOS-style mask matching, short-name validity, the directory search and the long-name file
 * operations against real files on the host. Mask tests are plain tables, while the others build a
 * directory tree and work in it through relative paths. Tested functions take backslash paths and,
 * where letters are not ASCII, text passed through Msg; the direct host checks use forward slashes
 * and raw literals. Results come back partly through shared state, searchStatus for searches and
 * IoResult for file operations, so each must be read before a later operation replaces it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/codepage.h"
#include "fs/directory_search.h"
#include "fs/file.h"
#include "fs/long_names.h"
#include "fs/search_masks.h"
#include "names_temp_tree.h"

namespace zelt {
namespace {

using test_support::TempTree;

TEST(SearchMasks, LongNameRules) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.*", ".profile", true},
      {"*", "a.b.c", true},
      {"*.txt", "notes.old.txt", true},
      {"*.txt", "notes.txt.old", false},
      {"*.TXT", "a.txt", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "a.c", true},
      {"?", "ł", true},
      {"??", "ł", false},
      {"*ł*", "żółw", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"x.*", "x", true},
      {"x.*", "x.y", true},
      {"x.*", "xy", false},
      {"readme", "readme", true},
      {"readme", "readme2", false},
      {"", "a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LongNameMatches(c.mask, c.name), c.match) << c.mask << " ~ " << c.name;
}

// A valid name has a base of 1 to 8 characters and at most one dot, which must be followed by an
// extension of 1 to 3. The Polish name goes through Msg first, so that its letters count as single
// characters.
TEST(SearchMasks, ShortNameValidity) {
  for (const char* valid : {"A", "README.TXT", "12345678.123", "a.b", "x~1.$$$", "{}-_@!#"})
    EXPECT_TRUE(IsValidShortName(valid)) << valid;
  EXPECT_TRUE(IsValidShortName(Msg("żółw.txt")));
  for (const char* invalid : {"", ".profile", "123456789", "a.1234", "a.b.c", "a.", "a b", "a+b",
                              "a,b", "a;b", "a=b", "a[1]", "a\x01", ".", ".."})
    EXPECT_FALSE(IsValidShortName(invalid)) << invalid;
}

TEST(SearchMasks, ShortNameRules) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  // Short masks are compared field by field and without regard to case, unlike long ones. A mask
  // without a dot asks for an empty extension, so "*" refuses "A.TXT" although "*.*" accepts
  // "README". '?' may also stand for no character at the end of a field: "A?" takes "A", while
  // "A?.TXT" still refuses the three letters of "ABC.TXT".
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "A.TXT", true},
      {"*", "README", true},
      {"*", "A.TXT", false},
      {"*.TXT", "a.txt", true},
      {"A?", "A", true},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"R*.T*", "readme.txt", true},
      {"R*E.TXT", "RX.TXT", true},               // the rest after '*' is ignored
      {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true},  // like DOS, a long mask is cut to its fields
      {"*.", "README", true},
      {"*.", "A.B", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortNameMatches(c.mask, c.name), c.match) << c.mask << " ~ " << c.name;
}

// Runs one search to its end and returns the names in the order they came. A leading "~" marks a
// broken link, and "!" marks a name that is not allowed, shown by its host name instead. Callers
// read searchStatus afterwards to learn why the search ended, so closing the handle must not
// disturb it.
std::vector<std::string> Found(const std::string& mask, std::uint16_t attributeSet,
                               bool classic = false) {
  std::vector<std::string> names;
  std::uint16_t handle = 0;
  LongFindData item;
  for (FindFirstLong(mask, attributeSet, classic, handle, item); searchStatus == 0;
       FindNextLong(handle, item))
    names.push_back((item.broken ? "~" : "") +
                    (item.nameAllowed ? item.longName : "!" + item.hostName));
  FindCloseLong(handle);
  return names;
}

using Names = std::vector<std::string>;

TEST(DirectorySearch, FilesOnlyInByteOrderWithLinksToFiles) {
  // The tree must be alive before the static helpers run, because they are given relative paths
  // and its root is the current directory.
  TempTree tree;
  TempTree::File("b.txt", 3);
  TempTree::File("B.txt", 5);
  TempTree::File("a.txt");
  TempTree::File(".hidden");
  TempTree::Dir("dir.txt");
  TempTree::Link("b.txt", "link.txt");
  TempTree::Link("dir.txt", "dirlink.txt");
  TempTree::Link("missing", "dangling.txt");
  // A FIFO is neither a file nor a directory, so no expected list below contains it.
  ASSERT_EQ(mkfifo("fifo.txt", 0600), 0);
  // A link that points nowhere is reported, marked broken, so that the walker can say so.
  EXPECT_EQ(Found("*.*", 0x06),
            (Names{".hidden", "B.txt", "a.txt", "b.txt", "~dangling.txt", "link.txt"}));
  // The directory part of the mask is not repeated in the results, which hold bare names.
  EXPECT_EQ(Found(".\\*.txt", 0x06),
            (Names{"B.txt", "a.txt", "b.txt", "~dangling.txt", "link.txt"}));
  EXPECT_EQ(Found("b.txt", 0x06), (Names{"b.txt"}));
  EXPECT_EQ(Found("nothing.*", 0x06), Names{});
  // An existing directory without a match ends with kNoMoreItems; a missing directory, or a file
  // used as one, gives kPathNotFound.
  EXPECT_EQ(searchStatus, kNoMoreItems);
  EXPECT_EQ(Found("missing\\*.*", 0x06), Names{});
  EXPECT_EQ(searchStatus, kPathNotFound);
  EXPECT_EQ(Found("b.txt\\*.*", 0x06), Names{});
  EXPECT_EQ(searchStatus, kPathNotFound);
  // The directory search has no use for it.
  const Names withDirectories = Found("*.*", 0x16);
  EXPECT_EQ(std::count(withDirectories.begin(), withDirectories.end(), "~dangling.txt"), 0);
}

TEST(DirectorySearch, DirectoriesAreReportedButNeverLinksToThem) {
  TempTree tree;
  TempTree::Dir("sub");
  TempTree::Dir(".git");
  TempTree::File("file");
  TempTree::Link("sub", "sublink");
  // This link leads back to the parent, so a walk that followed it would never end.
  TempTree::Link("..", "sub/up");
  std::vector<std::string> directories;
  std::uint16_t handle = 0;
  LongFindData item;
  for (FindFirstLong("*.*", 0x16, false, handle, item); searchStatus == 0;
       FindNextLong(handle, item))
    if (item.attributes & kAttrDirectory) directories.push_back(item.longName);
  FindCloseLong(handle);
  EXPECT_EQ(directories, (Names{".git", "sub"}));
  // "sub" holds nothing but the link "up", hence the empty result.
  EXPECT_EQ(Found("sub\\*.*", 0x16), Names{});
}

TEST(DirectorySearch, ItemsCarryAttributesTimeAndSize) {
  TempTree tree;
  TempTree::File("ro", 7);
  TempTree::File("rw", 70000);
  ASSERT_EQ(chmod("ro", 0444), 0);
  const std::time_t stamp = 1700000000;
  // Access and modification time get the same stamp. The link is made later and has its own, newer
  // time, so finding the stamp on it proves that the target was read.
  struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "rw", times, 0), 0);
  TempTree::Link("rw", "link");
  std::uint16_t handle = 0;
  LongFindData item;
  FindFirstLong("*.*", 0x06, false, handle, item);
  ASSERT_EQ(searchStatus, 0);
  EXPECT_EQ(item.longName, "link");
  EXPECT_EQ(item.attributes, kAttrArchive);
  // 70000 does not fit in 16 bits, so a truncated size would show up here.
  EXPECT_EQ(item.size, 70000);  // the target's size and time
  EXPECT_EQ(item.dateTime, DosTimeFromUnix(stamp));
  FindNextLong(handle, item);
  EXPECT_EQ(item.longName, "ro");
  EXPECT_EQ(item.attributes, kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(item.size, 7);
  FindNextLong(handle, item);
  EXPECT_EQ(item.longName, "rw");
  EXPECT_EQ(item.dateTime, DosTimeFromUnix(stamp));
  FindNextLong(handle, item);
  EXPECT_EQ(searchStatus, kNoMoreItems);
  FindCloseLong(handle);
}

TEST(DirectorySearch, NamesWithoutAFaithfulFormAreMarked) {
  TempTree tree;
  TempTree::File("日本.txt");
  TempTree::File("back\\slash");
  TempTree::File("tab\there");
  TempTree::File("bad\xff");
  TempTree::File("żółw.txt");
  // The order follows the bytes of the host names: "back" before "bad", then "tab", then the UTF-8
  // lead bytes C5 of "ż" and E6 of "日".
  EXPECT_EQ(Found("*.*", 0x06),
            (Names{"!back\\slash", "!bad\xff", "!tab\there", Msg("żółw.txt"), "!日本.txt"}));
  // The classic search leaves out the marked names altogether.
  EXPECT_EQ(Found("*.*", 0x06, true), (Names{Msg("żółw.txt")}));
}

TEST(DirectorySearch, ClassicSearchFindsOnlyShortNames) {
  TempTree tree;
  for (const char* name : {"readme.txt", "long name.txt", "verylongname.txt", "a.html", "Mixed.C",
                           "noext", ".profile"})
    TempTree::File(name);
  TempTree::Dir("sub");
  TempTree::Dir("long directory");
  // Dropped are names with a space, a base over 8 characters, a four-letter extension or an empty
  // base. The rest keep their host spelling, although masks ignore case here.
  EXPECT_EQ(Found("*.*", 0x06, true), (Names{"Mixed.C", "noext", "readme.txt"}));
  EXPECT_EQ(Found("*.TXT", 0x06, true), (Names{"readme.txt"}));
  EXPECT_EQ(Found("*", 0x06, true), (Names{"noext"}));
  EXPECT_EQ(Found("*.*", 0x16, true), (Names{"Mixed.C", "noext", "readme.txt", "sub"}));
}

TEST(DirectorySearch, NestedSearchesKeepTheirOwnPlace) {
  TempTree tree;
  TempTree::File("a/1");
  TempTree::File("a/2");
  TempTree::File("b/3");
  std::uint16_t outer = 0, inner = 0;
  LongFindData outerItem, innerItem;
  std::vector<std::string> seen;
  // Both loops share searchStatus. The inner one leaves it nonzero, which does no harm because
  // FindNextLong on the outer handle sets it again before the outer condition is tested.
  for (FindFirstLong("*.*", 0x16, false, outer, outerItem); searchStatus == 0;
       FindNextLong(outer, outerItem)) {
    for (FindFirstLong(outerItem.longName + "\\*.*", 0x06, false, inner, innerItem);
         searchStatus == 0; FindNextLong(inner, innerItem))
      seen.push_back(outerItem.longName + "\\" + innerItem.longName);
    FindCloseLong(inner);
  }
  FindCloseLong(outer);
  EXPECT_EQ(seen, (Names{"a\\1", "a\\2", "b\\3"}));
}

TEST(LongNames, DirectoryExistsLeavesTheCurrentDirectoryAlone) {
  TempTree tree;
  TempTree::Dir("sub/deeper");
  TempTree::File("file");
  TempTree::Link("sub", "link");
  EXPECT_TRUE(DirectoryExists(""));
  EXPECT_TRUE(DirectoryExists("C:"));
  EXPECT_TRUE(DirectoryExists("sub\\deeper"));
  EXPECT_TRUE(DirectoryExists("sub\\deeper\\"));
  EXPECT_TRUE(DirectoryExists("link"));  // named by the user: followed
  EXPECT_FALSE(DirectoryExists("file"));
  EXPECT_FALSE(DirectoryExists("none"));
  EXPECT_EQ(std::filesystem::current_path().string(), tree.Root());
  EXPECT_EQ(IoResult(), 0);
}

TEST(LongNames, MakeDirectoriesMakesEveryMissingParent) {
  TempTree tree;
  TempTree::Dir("A");
  MakeDirectories("A\\B\\C\\");
  EXPECT_TRUE(std::filesystem::is_directory("A/B/C"));
  MakeDirectories(Msg("ąę\\źż\\"));
  EXPECT_TRUE(std::filesystem::is_directory("ąę/źż"));
  // These paths name no directory to make, and that must not count as an error.
  for (const char* nothing : {"", "C:", "C:\\", "\\"}) MakeDirectories(nothing);
  EXPECT_EQ(IoResult(), 0);
}

TEST(LongNames, MakeDirLongAndRenameLongLeaveTheirErrors) {
  TempTree tree;
  MakeDirLong("new");
  EXPECT_EQ(IoResult(), 0);
  EXPECT_TRUE(std::filesystem::is_directory("new"));
  MakeDirLong("new");
  EXPECT_NE(IoResult(), 0);

  TempTree::File("old", 4);
  File file;
  AssignExisting(file, "old");
  EXPECT_EQ(file.name, "old");
  // The target is in another directory and has non-ASCII letters, so this covers both the move and
  // the conversion to the host's name. The IoResult of 0 also shows that the earlier MakeDirLong
  // failure does not linger.
  RenameLong(file, "old", Msg("new\\Nowa nazwa żółwia.txt"));
  EXPECT_EQ(IoResult(), 0);
  EXPECT_TRUE(std::filesystem::exists("new/Nowa nazwa żółwia.txt"));
  EXPECT_FALSE(std::filesystem::exists("old"));
  // The first rename took "old" away, so the source is missing now.
  RenameLong(file, "old", "again");
  EXPECT_NE(IoResult(), 0);
}

TEST(LongNames, AssignCreatedReplacesALinkInsteadOfWritingThroughIt) {
  TempTree tree;
  TempTree::File("target", 5);
  TempTree::File("plain", 3);
  TempTree::Link("target", "link");
  File file;
  AssignCreated(file, "link");
  EXPECT_EQ(file.name, "link");
  CreateFile(file);
  EXPECT_EQ(IoResult(), 0);
  WriteBytes(file, "new", 3);
  CloseFile(file);
  // The link has become a regular file of 3 bytes, and the target keeps its 5.
  EXPECT_FALSE(std::filesystem::is_symlink("link"));
  EXPECT_EQ(std::filesystem::file_size("link"), 3u);
  EXPECT_EQ(std::filesystem::file_size("target"), 5u);

  AssignCreated(file, "plain");  // an ordinary file is left to the caller's create
  EXPECT_EQ(std::filesystem::file_size("plain"), 3u);
  // Assigning alone creates nothing; that takes CreateFile.
  AssignCreated(file, "absent");
  EXPECT_FALSE(std::filesystem::exists("absent"));
  EXPECT_EQ(ShortPathName("link"), "");
}

// The argument is both input and output: it names the directory and comes back as the path of the
// new file.
TEST(LongNames, MakeTempFileCreatesAUniqueEmptyFile) {
  TempTree tree;
  std::string here;
  MakeTempFile(here);
  EXPECT_EQ(IoResult(), 0);
  ASSERT_TRUE(here.starts_with(".\\")) << here;
  // The ".\" prefix is cut off because a backslash is no separator to the host.
  EXPECT_EQ(std::filesystem::file_size(here.substr(2)), 0u);

  TempTree::Dir("ąę");
  std::string inside = Msg("ąę\\");
  MakeTempFile(inside);
  // Without a closing backslash the text still means the directory, and the separator is added.
  std::string again = Msg("ąę");
  MakeTempFile(again);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_TRUE(inside.starts_with(Msg("ąę\\")));
  EXPECT_TRUE(again.starts_with(Msg("ąę\\")));
  EXPECT_NE(inside, again);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("ąę"), {}), 2);

  std::string missing = "none\\";
  MakeTempFile(missing);
  EXPECT_NE(IoResult(), 0);
  // On failure the argument keeps its old value.
  EXPECT_EQ(missing, "none\\");
}

}  // namespace
}  // namespace zelt
