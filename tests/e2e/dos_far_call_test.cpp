// DOS programs whose code spans several segments: FARCALL.EXE, with code in two segments, gets
// every kind of call across them right in DOSBox, and the post-link step (far_link) refuses the
// references to code that it cannot route. Run only when the DOS programs are under test
// (ZELT_DOS_BIN_DIR, scripts/test-dos.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/dosbox.h"
#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

TEST(DosFarCalls, CallsOfEveryKindComeBackAcrossTheCodeSegments) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  box.MakeDir("c");
  std::filesystem::copy_file(DosProgram("FARCALL.EXE"), box.Path("c/FARCALL.EXE"));
  // The exit code, main's result in segment 1, comes back through the start-up in segment 0.
  // DOS makes a redirection's file before it tests the condition, so only the file's text
  // tells whether the line ran.
  ASSERT_TRUE(RunBatchInDosBox(box, "c",
                               {"FARCALL > OUT.TXT", "if errorlevel 8 goto end",
                                "if errorlevel 7 echo 7 > RC.TXT", ":end"}));
  ASSERT_TRUE(box.Exists("c/RC.TXT"));
  EXPECT_EQ(box.ReadFile("c/RC.TXT"), "7\r\n") << "the exit code is not 7";
  EXPECT_EQ(box.ReadFile("c/OUT.TXT"),
            "constructor 42\r\n"    // a static constructor of segment 1 calls into segment 0
            "depth 820\r\n"         // 40 levels of recursion, crossing at each
            "virtual 54\r\n"        // virtual calls into each segment from the other
            "pointer 107203\r\n"    // function pointers to either segment, called in the other
            "wide 18955122332\r\n"  // 64-bit results in EDX:EAX, both ways
            "triple 7141021\r\n");  // structures returned through a hidden pointer, both ways
}

TEST(DosFarCalls, TheLinkStepRefusesReferencesToCodeThatItCannotRoute) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  const RunResult r =
      box.Run({"check", DosProgram("dos_far_refused.elf")}, ".", DosProgram("far_link"));
  EXPECT_EQ(r.exitCode, 1);
  for (const char* refusal :
       {R"(\.text1\+0x[0-9A-F]+: a PC-relative reference into code segment 0 by no near call)",
        R"(\.text1\+0x[0-9A-F]+: an absolute reference to \.text0\+0x[0-9A-F]+, which is no )"
        R"(function's start, from code segment 1)",
        R"(\.data\+0x[0-9A-F]+: an absolute reference to \.text1\+0x[0-9A-F]+ \(in )"
        R"(_Z6Chosenii\), which is no function's start, from data)"})
    EXPECT_TRUE(std::regex_search(r.err, std::regex(refusal))) << refusal << "\n" << r.err;
}

}  // namespace
}  // namespace zelt::e2e
