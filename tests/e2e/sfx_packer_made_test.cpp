// Self-extracting archives made by the packer: with the stub in front, and with the packer
// itself in front.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e::sfx {
namespace {

// A tree with a file of several blocks that packs well, a file that does not, an empty file
// and an empty directory.
void WriteTree(const Sandbox& box) {
  std::string text;
  // The text repeats after 97 lines, 10 of 15 bytes and 87 of 16, or 1542 bytes, which is why it
  // packs well. The loop adds whole lines, so the size may end slightly above 40000.
  for (int i = 0; text.size() < 40000; ++i) text += "linia " + std::to_string(i % 97) + " tekstu\n";
  std::string noise(5000, '\0');
  std::uint32_t x = 12345;
  // The unsigned product wraps modulo 2^32. The top byte is kept because the low bits of such a
  // generator repeat after short periods, and the fixed seed gives the same noise on every run.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  const std::time_t t = UtcTime(2001, 2, 3, 4, 5, 6);
  box.WriteFile("tree/a.txt", text, t);
  box.WriteFile("tree/sub/b.bin", noise, t);
  box.WriteFile("tree/z.txt", "", t);
  box.MakeDir("tree/empty");
}

// The restored files are compared with the sources still in the sandbox, so a test must leave
// tree/ as WriteTree made it until this has run.
void ExpectTreeRestored(const Sandbox& box, const std::string& dir) {
  EXPECT_EQ(box.ReadFile(dir + "/tree/a.txt"), box.ReadFile("tree/a.txt"));
  EXPECT_EQ(box.ReadFile(dir + "/tree/sub/b.bin"), box.ReadFile("tree/sub/b.bin"));
  EXPECT_EQ(box.ReadFile(dir + "/tree/z.txt"), "");
  EXPECT_EQ(box.TimeOf(dir + "/tree/a.txt"), UtcTime(2001, 2, 3, 4, 5, 6));
  EXPECT_TRUE(box.Exists(dir + "/tree/empty"));
}

// Contents alone carry no mode, so the copy is given 0755 to be runnable.
void CopyExecutable(const Sandbox& box, const std::string& from, const std::string& to) {
  box.WriteFile(to, box.ReadFile(from), 0, 0755);
}

TEST(SfxPackerMade, StubInFrontExtractsWithEveryMethodAfterBeingMoved) {
  for (const std::string method : {"", "-m0", "-mr", "-ml4", "-b1"}) {
    SCOPED_TRACE(method);
    Sandbox box;
    WriteTree(box);
    std::vector<std::string> args = {"a", "-szeltsfx", "arch", "tree"};
    if (!method.empty()) args.push_back(method);
    const RunResult made = box.Run(args);
    // A failed ASSERT leaves the whole test, so the remaining methods are not tried.
    ASSERT_EQ(made.exitCode, 0) << made.out;
    EXPECT_NE(box.ModeOf("arch.exe") & 0100, 0u);

    // The archive holds its own offset relative to its start, so a copy elsewhere works too.
    CopyExecutable(box, "arch.exe", "other/copy.exe");
    const RunResult r = box.Run({"x"}, "other", box.Path("other/copy.exe"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The banner follows the copy's name, not the name the archive was made under.
    EXPECT_EQ(r.out.rfind(Banner("copy") + "\n", 0), 0u) << r.out;
    // The newlines on both sides demand a whole line; the order of the lines is not checked.
    for (const char* line :
         {"\ntree/a.txt\n", "\ntree/sub/b.bin\n", "\ntree/z.txt\n", "\ntree/empty/\n"})
      EXPECT_NE(r.out.find(line), std::string::npos) << line;
    ExpectTreeRestored(box, "other");

    // This time the packer reads the archive, where above the stub did.
    const RunResult listed = box.Run({"l", "arch.exe"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.out.find("b.bin"), std::string::npos) << listed.out;
  }
}

TEST(SfxPackerMade, PackerInFrontListsAndExtractsItself) {
  Sandbox box;
  WriteTree(box);
  const RunResult made = box.Run({"a", "-s", "arch", "tree"});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  if (!WindowsPrograms()) {
    EXPECT_NE(box.ModeOf("arch.exe") & 0100, 0u);
  }
  CopyExecutable(box, "arch.exe", "other/self.exe");

  const RunResult usage = box.Run({}, "other", box.Path("other/self.exe"));
  EXPECT_EQ(usage.exitCode, 0);
  EXPECT_EQ(usage.out.rfind(kBanner +
                                "To jest samorozpakowująca się paczka\n\n"
                                "Sposób użycia:\n"
                                "  self komenda [paczka[.zel]|. [gdzie-rozpakować/] [pliki]] " +
                                std::string(WindowsPrograms() ? "[/opcje]" : "[-opcje]") + "\n",
                            0),
            0u)
      << usage.out;

  // No archive is named, so the program must find the one behind its own code.
  const RunResult listed = box.Run({"l"}, "other", box.Path("other/self.exe"));
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_NE(listed.out.find("a.txt"), std::string::npos) << listed.out;

  const RunResult extracted = box.Run({"x"}, "other", box.Path("other/self.exe"));
  EXPECT_EQ(extracted.exitCode, 0) << extracted.out;
  ExpectTreeRestored(box, "other");
}

}  // namespace
}  // namespace zelt::e2e::sfx
