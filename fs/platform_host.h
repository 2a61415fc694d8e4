// What the host's part of fs/platform.cpp tells the neutral part. Internal to fs/.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zelt {

// Safe to call from a signal handler or from another thread.
void NoteBreakRequest();

// Sets the command tail from the arguments in code page 852, each with its '/' already turned
// as the host wants; an argument without a code page 852 form is empty. Returns the index of the
// first argument the tail cannot carry, or the number of arguments when it carries them all.
std::size_t JoinCommandTail(std::vector<std::optional<std::string>> words);
// Takes a tail that DOS gave as it is (words already split by blanks, without the carriage
// return); false when a word of it is one the tail cannot carry (fs/command_tail.h).
bool TakeCommandTail(std::string_view tail);

}  // namespace zelt
