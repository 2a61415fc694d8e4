// The program's surroundings on the host: its command tail, its own file, how it ends, breaks
// and memory exhaustion.
#pragma once
#include <string>
#include <string_view>

namespace zelt {

// The characters the user reads for an option's switch and for the path separator.
#if defined(_WIN32) || defined(ZELT_DOS)
// DOS and a Windows host show the DOS characters and takes both '-' and '/' as the switch.
constexpr char kSwitchChar = '/';
constexpr char kShownSeparator = '\\';
constexpr bool IsSwitchChar(char c) { return c == '/' || c == '-'; }
#else
constexpr char kSwitchChar = '-';
constexpr char kShownSeparator = '/';
constexpr bool IsSwitchChar(char c) { return c == '-'; }
#endif

// Whether the program's data must share one 64 KiB segment (real-mode DOS): it then has room
// for one block buffer, never two. The commands decode packed blocks straight from the archive,
// keep a block's packed bytes in far memory (fs/far_store.h) and copy in small pieces.
#if defined(ZELT_DOS)
constexpr bool kOneBlockBuffer = true;
#else
constexpr bool kOneBlockBuffer = false;
#endif

// Installs the break handling and ignores SIGPIPE (a closed standard output is seen as a failed
// write instead). Call once, first thing.
void InitPlatform();

// Rebuilds the command tail from the arguments. Returns false when an argument cannot be written
// in code page 852, and points `refused` (when given) at that argument as typed.
bool BuildCommandTail(int argc, char** argv, const char** refused = nullptr);

// The running program's own file, in system form.
std::string OwnProgramPath();

// The exit chain. `ExitProgram` runs the installed handler (which is expected to reinstate the
// one before it), then the one it reinstated, until the chain is empty, and ends the process
// with the code. The console's handler, installed first, runs last and sends what is buffered.
using ExitHandler = void (*)();
ExitHandler SetExitHandler(ExitHandler handler);  // returns the one it replaces
ExitHandler CurrentExitHandler();
[[noreturn]] void ExitProgram(int code);

// Break requests (SIGINT, SIGTERM, SIGHUP) are only noted when they arrive; the next file or
// console operation calls `CheckBreak`, which ends the program with exit code 255.
void CheckBreak();

// Around work that must not be cut short (a file rewritten in place), breaks are held: a break
// request, and an end asked for through `ExitWhenAllowed`, wait until `ReleaseBreaks`, which
// then ends the program with that code. Holds nest. An error exit (`ExitProgram`) still ends the
// program at once.
void HoldBreaks();
void ReleaseBreaks();
// Ends the program with the code now, or, while breaks are held, at their release.
void ExitWhenAllowed(int code);

// Exit codes of the whole system.
constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitOutOfMemory = 203;
constexpr int kExitBreak = 255;

}  // namespace zelt
