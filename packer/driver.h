// The packer's entry point: start-up, the command line and the command table.
#pragma once

namespace zelt {

[[noreturn]] void Main(int argc, char** argv);
// The part of Main after the command tail is built: reads the command line, installs the exit
// cleanup, allocates the work buffers, runs the command and ends the program with its code.
[[noreturn]] void RunCommandLine();
// Reads options, the command letter and the words of the command tail into the settings;
// returns the command letter upper-cased. Shows the brief usage when there is no command.
char ReadCommandLine();

}  // namespace zelt
