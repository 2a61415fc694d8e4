// The program's surroundings on the host: its command tail, its own file, how it ends, breaks
// and memory exhaustion.
#pragma once
#include <string>
#include <string_view>

namespace zelt {

// The characters the user reads for an option's switch and for the path separator. A Windows
// host shows the DOS characters and takes both '-' and '/' as the switch.
#ifdef _WIN32
constexpr char kSwitchChar = '/';
constexpr char kShownSeparator = '\\';
constexpr bool IsSwitchChar(char c) { return c == '/' || c == '-'; }
#else
constexpr char kSwitchChar = '-';
constexpr char kShownSeparator = '/';
constexpr bool IsSwitchChar(char c) { return c == '-'; }
#endif

// Installs the break and out-of-memory handling and ignores SIGPIPE (a closed standard output is
// seen as a failed write instead). Call once, first thing.
void InitPlatform();

// Rebuilds the command tail from the arguments. Returns false, after printing
// "Niedozwolona nazwa: " and the argument as typed, when an argument cannot be written in code
// page 852; the caller then ends with exit code 1.
bool BuildCommandTail(int argc, char** argv);

// The command tail rebuilt from the arguments: code page 852, joined by single blanks, every
// '/' turned into '\', ended by a carriage return.
const std::string& CommandTail();

// The running program's own file, in system form.
std::string OwnProgramPath();

// The exit chain. `ExitProgram` runs the installed handler (which is expected to reinstate and
// call the one before it), flushes the console and ends the process with the code.
using ExitHandler = void (*)();
ExitHandler SetExitHandler(ExitHandler handler);  // returns the one it replaces
ExitHandler CurrentExitHandler();
[[noreturn]] void ExitProgram(int code);

// Break requests (SIGINT, SIGTERM, SIGHUP) are only noted when they arrive; the next file or
// console operation calls `CheckBreak`, which ends the program with exit code 255.
void CheckBreak();

// Exit codes of the whole system.
constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitOutOfMemory = 203;
constexpr int kExitBreak = 255;

}  // namespace zelt
