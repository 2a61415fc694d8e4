/*
 * Checks how DOS-style paths are cut into directory, name, stem and extension, and how a missing
 * extension or directory is filled in. The two filling functions change the string they are given,
 * so the tests pass copies and compare those afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "fs/path_parts.h"

namespace zelt {
namespace {

// The separator stays with the directory, so directory plus name gives the path back in each row.
TEST(PathParts, DirectoryAndNameSplitAtTheLastSeparatorOrColon) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  };
  const Case cases[] = {
      {"C:", "C:", ""},
      {"C:FOO", "C:", "FOO"},
      {"A\\B\\", "A\\B\\", ""},
      {"FOO", "", "FOO"},
      {"", "", ""},
      {"\\", "\\", ""},
      {"A\\B.C\\D.E", "A\\B.C\\", "D.E"},
      {"C:\\X\\Y", "C:\\X\\", "Y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirPart(c.path), c.dir) << c.path;
    EXPECT_EQ(NamePart(c.path), c.name) << c.path;
  }
}

TEST(PathParts, StemAndExtensionSplitAtTheFirstDot) {
  EXPECT_EQ(StemPart("ARCHIVE.TAR.GZ"), "ARCHIVE");
  EXPECT_EQ(ExtPart("ARCHIVE.TAR.GZ"), ".TAR.GZ");
  EXPECT_EQ(StemPart("README"), "README");
  EXPECT_EQ(ExtPart("README"), "");
  EXPECT_EQ(StemPart(".PROFILE"), "");
  EXPECT_EQ(ExtPart(".PROFILE"), ".PROFILE");
}

// The dot in `DIR.X\FILE` belongs to the directory, so `.ZEL` is still added. A name that starts
// with a dot counts as having an extension, and an empty path stays empty.
TEST(PathParts, DefaultExtensionLooksOnlyAtTheNamePart) {
  struct Case {
    const char* path;
    const char* result;
  };
  const Case cases[] = {
      {".PROFILE", ".PROFILE"}, {"A.B", "A.B"},   {"DIR.X\\FILE", "DIR.X\\FILE.ZEL"}, {"", ""},
      {"C:X", "C:X.ZEL"},       {"C:.X", "C:.X"},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    AddDefaultExt(path, ".ZEL");
    EXPECT_EQ(path, c.result) << c.path;
  }
}

TEST(PathParts, NothingIsCutAt255Characters) {
  std::string longName(300, 'N');
  AddDefaultExt(longName, ".zel");
  EXPECT_EQ(longName.size(), 304u);
  std::string name(250, 'N');
  AddDefaultDir(name, std::string(100, 'D') + "\\");
  // 100 letters, one `\` and the 250 of the name.
  EXPECT_EQ(name.size(), 351u);
}

TEST(PathParts, DefaultDirectoryOnlyForABareName) {
  std::string bare = "X.SFX";
  AddDefaultDir(bare, "C:\\ZELT\\");
  EXPECT_EQ(bare, "C:\\ZELT\\X.SFX");
  for (const char* kept : {".\\X.SFX", "C:X.SFX", "SUB\\X.SFX"}) {
    std::string path = kept;
    AddDefaultDir(path, "C:\\ZELT\\");
    EXPECT_EQ(path, kept);
  }
}

}  // namespace
}  // namespace zelt
