// The console's part of every program's start and end.
#pragma once

namespace zelt {

// Registers the console in the exit chain, below every handler installed later, so that what is
// buffered is sent after the other handlers have written their last words; and ends the program
// with "Za mało pamięci" (exit code 203) when memory runs out. Call right after InitPlatform.
void StartConsole();

// "Niedozwolona nazwa: " and the argument exactly as typed, exit code 1: an argument that code
// page 852 cannot hold.
[[noreturn]] void RefuseArgument(const char* typed);

}  // namespace zelt
