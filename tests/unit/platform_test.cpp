// The host's end-of-program paths: the exit chain, breaks, memory exhaustion, the pending error.
#include "fs/platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "console/console_start.h"
#include "console/output.h"
#include "fs/file.h"
#include "fs/threads.h"
#ifdef _WIN32
#include "fs/platform_windows.h"
#endif

namespace zelt {
namespace {

std::string trace;
ExitHandler previous = nullptr;

// A break as the host delivers it. On Windows that is the console's handler, called on a thread
// of the console's own; a test process has no console to raise the event in, so the handler is
// called as the console would call it.
void RaiseBreak([[maybe_unused]] int signal = SIGINT) {
#ifdef _WIN32
  if (!NoteConsoleBreak(CTRL_C_EVENT)) std::fputs("not handled\n", stderr);
#else
  std::raise(signal);  // only noted
#endif
}

void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

void UnsetVariable(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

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
        RaiseBreak();
        std::fputs("still running\n", stderr);
        WriteText("x");  // a console operation honours it
        std::fputs("not reached\n", stderr);
      },
      ::testing::ExitedWithCode(255), "still running\n$");
}

TEST(Platform, HeldBreaksWaitForTheirRelease) {
  // A break while held ends the program at the release, not before.
  EXPECT_EXIT(
      {
        InitPlatform();
        HoldBreaks();
        HoldBreaks();
        RaiseBreak(SIGTERM);
        WriteText("x");
        std::fputs("held;", stderr);
        ReleaseBreaks();  // the inner hold: still held
        CheckBreak();
        std::fputs("still held;", stderr);
        ReleaseBreaks();
        std::fputs("not reached\n", stderr);
      },
      ::testing::ExitedWithCode(255), "held;still held;$");
  // An end asked for while held comes at the release, with its own code.
  EXPECT_EXIT(
      {
        InitPlatform();
        HoldBreaks();
        ExitWhenAllowed(1);
        std::fputs("after the request;", stderr);
        ReleaseBreaks();
        std::fputs("not reached\n", stderr);
      },
      ::testing::ExitedWithCode(1), "after the request;$");
  // A hold that is never released (the work is done) lets the program end as it would.
  EXPECT_EXIT(
      {
        InitPlatform();
        HoldBreaks();
        RaiseBreak();
        WriteText("x");
        ExitProgram(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The sanitizers' allocators end the program themselves on a request they cannot meet.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(Platform, MemoryExhaustionEndsWithCode203) {
  EXPECT_EXIT(
      {
        InitPlatform();
        StartConsole();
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

// Local times of a zone with summer time, given as rules so that no zone file is needed: every
// time that the clock shows comes back as the same DOS value, and a summer and a winter time
// name the right moments.
#ifndef _WIN32
TEST(Platform, DosTimesRoundTripInAZoneWithSummerTime) {
  const char* old = std::getenv("TZ");
  const std::string saved = old != nullptr ? old : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  auto dos = [](int year, int month, int day, int hour, int minute, int second) {
    return (std::uint32_t(year - 1980) << 25) | (std::uint32_t(month) << 21) |
           (std::uint32_t(day) << 16) | (std::uint32_t(hour) << 11) | (std::uint32_t(minute) << 5) |
           std::uint32_t(second / 2);
  };
  auto utc = [](int year, int month, int day, int hour) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour;
    return static_cast<std::int64_t>(timegm(&t));
  };
  EXPECT_EQ(UnixFromDosTime(dos(2026, 7, 1, 12, 0, 0)), utc(2026, 7, 1, 10));
  EXPECT_EQ(UnixFromDosTime(dos(2026, 1, 15, 12, 0, 0)), utc(2026, 1, 15, 11));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int mismatches = 0;
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= kDays[month - 1]; ++day) {
      for (int hour = 0; hour < 24; ++hour) {
        if (month == 3 && day == 29 && hour == 2) continue;  // the hour the clocks skip
        for (const int minute : {0, 29, 59}) {
          const std::uint32_t value = dos(2026, month, day, hour, minute, 58);
          if (DosTimeFromUnix(UnixFromDosTime(value)) != value) ++mismatches;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  if (old != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}
#endif

TEST(Platform, ThreadCountComesFromTheEnvironmentOrTheCores) {
  UnsetVariable("ZELT_THREADS");
  const unsigned cores = ThreadsToUse();
  EXPECT_GE(cores, 1u);
  struct Case {
    const char* value;
    unsigned threads;
  };
  for (const Case& c : {Case{"1", 1}, Case{"3", 3}, Case{"100000", kMaxThreads}, Case{"0", cores},
                        Case{"-2", cores}, Case{"4x", cores}, Case{"", cores}}) {
    SetVariable("ZELT_THREADS", c.value);
    EXPECT_EQ(ThreadsToUse(), c.threads) << '"' << c.value << '"';
  }
  UnsetVariable("ZELT_THREADS");
}

}  // namespace
}  // namespace zelt
