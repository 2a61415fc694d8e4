// The packer ZELT.EXE in DOSBox: its usage, short and detailed, and its listing of an archive
// made by the POSIX packer are the POSIX packer's in the DOS presentation. Run only when the DOS programs are under test (ZELT_DOS_BIN_DIR,
// scripts/test-dos.sh); every DOSBox run is held to a time limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/dos_presentation.h"
#include "tests/e2e/dosbox.h"
#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

TEST(DosPacker, ShowsTheUsageAndListingOfThePosixPackerInTheDosPresentation) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  box.MakeDir("c");
  std::filesystem::copy_file(DosProgram("ZELT.EXE"), box.Path("c/ZELT.EXE"));
  box.MakeDir("c/SUB");
  box.WriteFile("c/A.TXT", "alpha alpha alpha alpha\n");
  box.WriteFile("c/SUB/B.TXT", std::string(3000, 'b'));
  ASSERT_EQ(box.Run({"a", "T.ZLT", "A.TXT", "SUB/B.TXT"}, "c", PosixZeltBinary()).exitCode, 0);
  // OK.TXT only when every run ends with exit code 0.
  ASSERT_TRUE(
      RunBatchInDosBox(box, "c",
                       {"ZELT > SHORT.TXT", "if errorlevel 1 goto end", "ZELT ? > DETAILED.TXT",
                        "if errorlevel 1 goto end", "ZELT l T.ZLT > LIST.TXT",
                        "if errorlevel 1 goto end", "echo ok > OK.TXT", ":end"}));
  ASSERT_TRUE(box.Exists("c/OK.TXT")) << "an exit code is not 0";
  const struct {
    const char* file;
    std::vector<std::string> args;
  } cases[] = {{"c/SHORT.TXT", {}}, {"c/DETAILED.TXT", {"?"}}, {"c/LIST.TXT", {"l", "T.ZLT"}}};
  for (const auto& c : cases) {
    const RunResult posix = box.Run(c.args, "c", PosixZeltBinary());
    ASSERT_EQ(posix.exitCode, 0);
    EXPECT_EQ(FromCp852(box.ReadFile(c.file), box.Path("cp852.txt")), DosPresentation(posix.out))
        << c.file;
  }
}

}  // namespace
}  // namespace zelt::e2e
