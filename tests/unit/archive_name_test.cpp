/*
 * Checks how ResolveArchiveName picks the archive name out of the selection words. Each test
 * writes the shared `settings`, calls the function, then reads back archiveName, archivePath and
 * the selection that remains. Words in the selection end with a space, and a \x18 before that
 * space marks an exclusion, which is never taken as the name. The cases without a usable name end
 * the process, so they run as death tests.
 */
#include "packer/archive_name.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console_start.h"
#include "fs/codepage.h"
#include "fs/host_path.h"
#include "fs/platform.h"
#include "names_temp_tree.h"
#include "select/command_settings.h"

namespace zelt {
namespace {

using test_support::FreshRun;
using test_support::TempTree;

using ArchiveName = FreshRun;

TEST_F(ArchiveName, DefaultExtensionAndWhatIsLeftInTheSelection) {
  struct Case {
    const char* selection;
    const char* stub;
    const char* name;
    const char* rest;
  };
  // A name without a dot in its last component gets .zel, or .exe when a stub file is set;
  // "arch.old" keeps its own extension either way. Dots in the directory part don't count:
  // "kat.1\arch" still becomes "kat.1\arch.zel".
  const Case cases[] = {
      {"arch ", "", "arch.zel", ""},
      {"arch ", "zeltsfx.sfx", "arch.exe", ""},
      {"arch.old ", "", "arch.old", ""},
      {"arch.old ", "zeltsfx.sfx", "arch.old", ""},
      {"..\\x ", "", "..\\x.zel", ""},
      {"kat.1\\arch ", "", "kat.1\\arch.zel", ""},
      {"c:arch ", "", "c:arch.zel", ""},
      {"arch docs *.txt ", "", "arch.zel", "docs *.txt "},
      // Exclusions before the name stay in effect, behind the other words.
      {"*.bak\x18 old\\\x18 arch docs ", "", "arch.zel", "docs *.bak\x18 old\\\x18 "},
      {"arch *.bak\x18 ", "", "arch.zel", "*.bak\x18 "},
  };
  for (const Case& c : cases) {
    // `settings` outlives each round, so both inputs are set anew; the selection in particular was
    // rewritten by the previous call.
    settings.selection = c.selection;
    settings.stubFile = c.stub;
    ResolveArchiveName(false);
    EXPECT_EQ(settings.archiveName, c.name) << c.selection;
    EXPECT_EQ(settings.selection, c.rest) << c.selection;
  }
}

TEST_F(ArchiveName, LongNamesAreKeptWhole) {
  const std::string longName = std::string(150, 'a') + "\\" + std::string(150, 'b');
  settings.selection = longName + " ";
  ResolveArchiveName(false);
  EXPECT_EQ(settings.archiveName, longName + ".zel");
  // The name has 150 + 1 + 150 = 301 characters; the full path adds the current directory, one
  // separator and the 4 characters of ".zel".
  EXPECT_EQ(settings.archivePath.size(), CurrentDirectory().size() + 1 + longName.size() + 4);
}

TEST_F(ArchiveName, RelativeNamesExpandAgainstTheCurrentDirectoryKeepingCase) {
  TempTree tree;
  // The name already has an extension, so none is added, and its mixed case must survive into both
  // the archive path and the host path.
  settings.selection = Msg("Sub\\Paczka.ZeL ");
  ResolveArchiveName(false);
  EXPECT_EQ(settings.archivePath, CurrentDirectory() + Msg("\\Sub\\Paczka.ZeL"));
  EXPECT_EQ(ToHostPath(settings.archivePath),
            (std::filesystem::path(tree.Root()) / "Sub" / "Paczka.ZeL").string());

  settings.selection = "..\\x ";
  ResolveArchiveName(false);
  // The ".." is resolved away: the host path is x.zel in the parent of the tree's root.
  EXPECT_EQ(ToHostPath(settings.archivePath),
            (std::filesystem::path(tree.Root()).parent_path() / "x.zel").string());
}

TEST_F(ArchiveName, TheProgramsOwnFileWhenAllowedOrAskedFor) {
  const std::string own = OwnProgramPath();
  ASSERT_FALSE(own.empty());
  // With true, a selection that is empty or holds only exclusions falls back to the program's own
  // path and is left unchanged.
  for (const char* selection : {"", "*.bak\x18 "}) {
    settings.selection = selection;
    ResolveArchiveName(true);
    EXPECT_EQ(settings.archiveName, own) << "no extension is added";
    EXPECT_EQ(settings.archivePath, own);
    EXPECT_EQ(settings.selection, selection);
  }
  settings.selection = ". c:\\cel\\ ";
  ResolveArchiveName(true);
  EXPECT_EQ(settings.archiveName, own);
  EXPECT_EQ(settings.selection, "c:\\cel\\ ");
  settings.selection = ". ";
  ResolveArchiveName(false);  // asked for by name: also for add and delete
  EXPECT_EQ(settings.archiveName, own);
}

// The message goes to standard output; the child sends it to the stream the death test reads.
void ResolveWithOutputOnStderr(const char* selection) {
  dup2(STDERR_FILENO, STDOUT_FILENO);
  StartConsole();
  settings.selection = selection;
  // Expected to end the process with the message; if it returned, the death test would fail.
  ResolveArchiveName(false);
}

using ArchiveNameDeathTest = FreshRun;

TEST_F(ArchiveNameDeathTest, AddAndDeleteNeedAName) {
  // This style runs the test binary afresh for the child instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Three selections with no name in them: nothing, an exclusion alone, and a single space. Each
  // must exit with code 1.
  for (const char* selection : {"", "*.bak\x18 ", " "})
    EXPECT_EXIT(ResolveWithOutputOnStderr(selection), ::testing::ExitedWithCode(1),
                "Musisz podać nazwę paczki\n")
        << selection;
}

}  // namespace
}  // namespace zelt
