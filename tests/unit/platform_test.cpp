// The host's end-of-program paths: the exit chain, breaks, memory exhaustion, the pending error.
#include "fs/platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <new>

#include "console/output.h"
#include "fs/file.h"
#ifdef _WIN32
#include "fs/windows_api.h"
#endif

namespace zelt {
namespace {

std::string trace;
ExitHandler previous = nullptr;

void First() { trace += "first;"; }
void Second() {
  SetExitHandler(previous);
  trace += "second;";
}

TEST(Platform, ExitRunsTheHandlerChainNewestFirst) {
  EXPECT_EXIT(
      {
        SetExitHandler(First);
        previous = SetExitHandler(Second);
        trace.clear();
        ExitProgram(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The chain itself, observed without ending the process.
  trace.clear();
  SetExitHandler(First);
  previous = SetExitHandler(Second);
  CurrentExitHandler()();
  CurrentExitHandler()();
  SetExitHandler(nullptr);
  EXPECT_EQ(trace, "second;first;");
}

TEST(Platform, ABreakEndsTheProgramWithCode255AtTheNextOperation) {
  EXPECT_EXIT(
      {
        InitPlatform();
#ifdef _WIN32
        // The handler that the console calls on its own thread; a test process has no console
        // to raise the event in, so the handler is called as the console would call it.
        if (!NoteConsoleBreak(CTRL_C_EVENT)) std::fputs("not handled\n", stderr);
#else
        std::raise(SIGINT);  // only noted
#endif
        std::fputs("still running\n", stderr);
        WriteText("x");  // a console operation honours it
        std::fputs("not reached\n", stderr);
      },
      ::testing::ExitedWithCode(255), "still running\n$");
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(Platform, MemoryExhaustionEndsWithCode203) {
  EXPECT_EXIT(
      {
        InitPlatform();
        volatile std::size_t huge = std::size_t{1} << 60;
        char* p = new char[huge];
        p[0] = 1;
      },
      ::testing::ExitedWithCode(203), "");
}
#endif

TEST(Platform, ThePendingErrorKeepsTheFirstFailureUntilQueried) {
  IoResult();
  File f;
  BindFile(f, "\\nonexistent\\dir\\file");
  OpenExisting(f, Access::kRead);
  const std::uint8_t byte = 0;
  WriteBytes(f, &byte, 1);  // fails too, but the first error stays
  const int first = IoResult();
  EXPECT_NE(first, 0);
  EXPECT_NE(first, kShortReadError);
  EXPECT_EQ(IoResult(), 0);
}

}  // namespace
}  // namespace zelt
