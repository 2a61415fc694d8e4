// Extraction never passes through a symbolic link below the destination, and a directory that
// cannot be made is reported as such; in both programs the walk goes on and the run ends with
// exit code 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e {
namespace {

// The name is given with backslashes, as the archive stores it; the program's lines show slashes.
// The zero byte ends the fields, and as there is no Comp field the data follows unpacked.
std::string FileEntry(const std::string& name, const std::string& data) {
  return Entry(name, "Archive",
               FileFields(static_cast<std::uint32_t>(data.size()), 0x20, kJune1999) +
                   std::string(1, '\0') + data);
}

// A name that ends in a backslash makes the entry a directory, so it needs neither size nor data,
// only the zero byte that ends its empty field list.
std::string DirEntry(const std::string& name) {
  return Entry(name, "Archive", std::string(1, '\0'));
}

// The target is stored unchanged, so a relative one is resolved from the directory that holds the
// link, not from the sandbox.
void Link(const Sandbox& box, const std::string& target, const std::string& at) {
  ASSERT_EQ(symlink(target.c_str(), box.Path(at).c_str()), 0) << at;
}

// Both programs' tests share these: `root` is "dest" for the packer and "run" for the
// self-extractor, so `prepare` must build its paths from it.
struct Layout {
  const char* what;
  // Prepares the tree below `root` (the destination) and the directory "outside" beside it.
  std::function<void(const Sandbox&, const std::string& root)> prepare;
  std::vector<std::string> entries;  // an entry "ok.txt" always follows them
  std::string lines;                 // the entries' lines, "ok.txt" excluded
};

// The first four layouts put a link among the components of a name, and every name that meets it
// is refused. The last has no link: the file `d` stands in the way, so `d/` and `d/e/` fail as
// directories and `d/f.txt` as a file, with different messages.
std::vector<Layout> Layouts() {
  return {
      {"a link at the first component, to a directory outside",
       [](const Sandbox& box, const std::string& root) {
         Link(box, box.Path("outside"), root + "/sub");
       },
       {FileEntry("sub\\evil.txt", "evil")},
       "sub/evil.txt <- Niedozwolona ścieżka!\n"},
      {"a link at a deeper component, to a directory outside",
       [](const Sandbox& box, const std::string& root) {
         box.MakeDir(root + "/a");
         // Two steps up from `root`/a lead to the sandbox, where "outside" lies. The link is the
         // second component of the names, so a check of the first alone would miss it.
         Link(box, "../../outside", root + "/a/b");
       },
       {FileEntry("a\\b\\c\\evil.txt", "evil"), DirEntry("a\\b\\new\\")},
       "a/b/c/evil.txt <- Niedozwolona ścieżka!\na/b/new/ <- Niedozwolona ścieżka!\n"},
      {"a link to a directory inside the destination",
       [](const Sandbox& box, const std::string& root) {
         box.MakeDir(root + "/real");
         // Even a link that stays inside the destination is refused: the rule looks at the link,
         // not at where it leads. The entry `alias\` shows that a link to a directory does not
         // pass for the directory itself.
         Link(box, "real", root + "/alias");
       },
       {FileEntry("alias\\f.txt", "through"), DirEntry("alias\\")},
       "alias/f.txt <- Niedozwolona ścieżka!\nalias/ <- Niedozwolona ścieżka!\n"},
      {"a link that points nowhere",
       [](const Sandbox& box, const std::string& root) { Link(box, "nowhere", root + "/gone"); },
       {FileEntry("gone\\f.txt", "f")},
       "gone/f.txt <- Niedozwolona ścieżka!\n"},
      {"a file where a directory entry should be made",
       [](const Sandbox& box, const std::string& root) { box.WriteFile(root + "/d", "a file"); },
       {DirEntry("d\\"), DirEntry("d\\e\\"), FileEntry("d\\f.txt", "f")},
       "d/ <- Błąd utworzenia katalogu!\nd/e/ <- Błąd utworzenia katalogu!\n"
       "d/f.txt <- Błąd utworzenia pliku!\n"},
  };
}

// Nothing was written outside the destination, and the directories in it are as they were made.
void ExpectUntouched(const Sandbox& box, const std::string& root) {
  EXPECT_TRUE(box.List("outside").empty());
  EXPECT_FALSE(box.Exists(root + "/real/f.txt"));
  // ok.txt is the last entry, so its contents prove that the walk went on after the refusals.
  EXPECT_EQ(box.ReadFile(root + "/ok.txt"), "ok");
}

TEST(ExtractLinks, NoRestoredNamePassesThroughALink) {
  SKIP_FOR_WINDOWS_PROGRAMS("symbolic links and permission bits");
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.what);
    Sandbox box;
    box.MakeDir("outside");
    box.MakeDir("dest");
    layout.prepare(box, "dest");
    std::vector<std::string> entries = layout.entries;
    entries.push_back(FileEntry("ok.txt", "ok"));
    box.WriteFile("arch.zel", Archive(entries));
    const RunResult r = box.Run({"x", "arch", "dest/"});
    EXPECT_EQ(r.exitCode, 1);
    // The blank line ends the heading, and the match runs from there through ok.txt, so an extra
    // or missing line among the entries fails the test.
    EXPECT_NE(r.out.find("\n\n" + layout.lines + "ok.txt\n"), std::string::npos) << r.out;
    ExpectUntouched(box, "dest");
  }
}

TEST(ExtractLinks, TheStubPassesThroughNoLinkEither) {
  SKIP_FOR_WINDOWS_PROGRAMS("symbolic links and permission bits");
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.what);
    Sandbox box;
    box.MakeDir("outside");
    box.MakeDir("run");
    layout.prepare(box, "run");
    std::vector<std::string> entries = layout.entries;
    entries.push_back(FileEntry("ok.txt", "ok"));
    sfx::WriteSelfExtractor(box, "arch.exe", "", entries);
    // The self-extractor gets no destination and unpacks into its current directory, which is why
    // the layout was prepared in "run".
    const RunResult r = box.Run({"x"}, "run", box.Path("arch.exe"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, sfx::Banner("arch") + "\n" + layout.lines + "ok.txt\n");
    ExpectUntouched(box, "run");
  }
}

TEST(ExtractLinks, TheDestinationItselfMayBeALink) {
  Sandbox box;
  box.MakeDir("real/sub");
  // The user names the destination, so a link there is followed, unlike one met in an entry's
  // name.
  Link(box, "real", "dest");
  box.WriteFile("arch.zel", Archive({DirEntry("new\\"), FileEntry("sub\\f.txt", "f"),
                                     FileEntry("g.txt", "g")}));
  RunResult r = box.Run({"x", "arch", "dest/"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(box.ReadFile("real/sub/f.txt"), "f");
  EXPECT_EQ(box.ReadFile("real/g.txt"), "g");
  EXPECT_TRUE(std::filesystem::is_directory(box.Path("real/new")));
  // Also as the directory of a destination path, and for the flat mode.
  r = box.Run({"x", "-a", "arch", "dest/sub/"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(box.ReadFile("real/sub/sub/f.txt"), "f");
  r = box.Run({"e", "arch", "dest/"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Neither earlier run wrote real/f.txt, so it can only come from the flat mode, which drops
  // `sub`.
  EXPECT_EQ(box.ReadFile("real/f.txt"), "f");
}

TEST(ExtractLinks, ADirectoryThatMayNotBeMadeIsReportedAndTheWalkGoesOn) {
  SKIP_FOR_WINDOWS_PROGRAMS("symbolic links and permission bits");
  Sandbox box;
  box.WriteFile("arch.zel", Archive({DirEntry("ro\\new\\"), FileEntry("ro\\new\\f.txt", "f"),
                                     DirEntry("rw\\"), FileEntry("rw\\ok.txt", "ok")}));
  box.MakeDir("ro");
  chmod(box.Dir().c_str(), 0777);
  // Writing is forbidden here, so `ro/new` cannot be made. Root would pass over these bits, hence
  // the unprivileged run; the sandbox itself is open to everyone so that this user can still make
  // `rw`.
  chmod(box.Path("ro").c_str(), 0555);
  const RunResult r = box.RunAsUnprivileged({"x", "arch"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("\n\nro/new/ <- Błąd utworzenia katalogu!\n"
                       "ro/new/f.txt <- Błąd utworzenia pliku!\nrw/\nrw/ok.txt\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(box.Exists("ro/new"));
  EXPECT_EQ(box.ReadFile("rw/ok.txt"), "ok");
}

}  // namespace
}  // namespace zelt::e2e

namespace zelt::e2e {
namespace {

// The up-to-date check reads the name itself: a link there is replaced by the restored file,
// whatever the date of what it points to, and what it points to stays as it was.
TEST(ExtractLinks, ALinkAtAnOutputNameIsReplacedWhateverItsTargetsDate) {
  SKIP_FOR_WINDOWS_PROGRAMS("symbolic links");
  for (const std::string command : {"x", "e"}) {
    SCOPED_TRACE(command);
    Sandbox box;
    box.WriteFile("arch.zel", Archive({FileEntry("f.txt", "restored")}));
    // The target is far newer than the entry of 1999. A check that followed the link would take
    // the output for up to date and skip it.
    box.WriteFile("outside/target.txt", "newer, outside", UtcTime(2030, 1, 1, 0, 0, 0));
    box.MakeDir("dest");
    Link(box, box.Path("outside/target.txt"), "dest/f.txt");
    const RunResult r = box.Run({command, "arch", "dest/"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\n\nf.txt\n"), std::string::npos) << r.out;
    struct stat st;
    // lstat looks at the name itself; stat would follow a link left in place and report a regular
    // file all the same.
    ASSERT_EQ(lstat(box.Path("dest/f.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(box.ReadFile("dest/f.txt"), "restored");
    EXPECT_EQ(box.ReadFile("outside/target.txt"), "newer, outside");
    EXPECT_TRUE(sfx::LeftoverTemporaries(box, "dest").empty());
  }
}

}  // namespace
}  // namespace zelt::e2e
