// The command tail, the arguments joined by blanks and ended by a carriage return, and the
// scanner over it, which never moves past that carriage return. The host builds the tail
// (BuildCommandTail, fs/platform.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

// A blank inside one argument travels through the tail as a character that no stored name can
// hold (a control character), so that the scanner, which splits the tail at blanks, keeps the
// argument one word. `WordText` turns it back where a word becomes a name or a mask.
constexpr char kSpaceInWord = '\x1f';
constexpr char kTabInWord = '\x1e';

// Whether the tail can carry an argument (in code page 852) as the one word it is: a carriage
// return would end the tail inside it, and the stand-ins above would come back as a blank and a
// tab. An argument that holds one of them is refused like one without a code page 852 form.
inline bool TailCanCarry(std::string_view word) {
  return word.find_first_of(std::string_view("\r\x1e\x1f", 3)) == std::string_view::npos;
}

inline std::string WordText(std::string word) {
  for (char& c : word) {
    if (c == kSpaceInWord) c = ' ';
    if (c == kTabInWord) c = '\t';
  }
  return word;
}

// The command tail rebuilt from the arguments: code page 852, joined by single blanks, every
// '/' turned into '\' and every blank inside an argument into its stand-in, ended by a carriage
// return.
const std::string& CommandTail();

// The two ways a host's BuildCommandTail sets the tail. From the arguments in code page 852, each with its '/' already turned
// as the host wants; an argument without a code page 852 form is empty. Returns the index of the
// first argument the tail cannot carry, or the number of arguments when it carries them all.
std::size_t JoinCommandTail(std::vector<std::optional<std::string>> words);
// Takes a tail that DOS gave as it is (words already split by blanks, without the carriage
// return); false when a word of it is one the tail cannot carry.
bool TakeCommandTail(std::string_view tail);

extern std::size_t scanPosition;

char CurrentChar();  // the character at scanPosition (the carriage return at the end)
void Advance();      // one character on, never past the carriage return
void StepBack();
bool IsBlank(char c);
// Command and option letters fold a to z only.
char UpperChar(char c);
bool AtEndOfTail();

void SkipBlanks();
// The characters up to the next blank or the end (possibly none); then the blanks after it.
std::string NextWord();
// A decimal number (modulo 65536) when a digit stands at scanPosition, else the default.
std::uint16_t ReadNumber(std::uint16_t defaultValue);

}  // namespace zelt
