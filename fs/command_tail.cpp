/*
 * Builds the command tail as one string ended by '\r' and scans it through one shared position.
 * JoinCommandTail or TakeCommandTail sets the text; neither moves scanPosition. NextWord and
 * ReadNumber read through CurrentChar and move through Advance, so they stop at the '\r'.
 */
#include "fs/command_tail.h"

namespace zelt {
namespace {

std::string commandTail = "\r";

}  // namespace

std::size_t JoinCommandTail(std::vector<std::optional<std::string>> words) {
  commandTail.clear();
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::optional<std::string>& word = words[i];
    // On a refusal the tail keeps the words before this one, without the closing '\r'.
    if (!word || !TailCanCarry(*word)) return i;
    if (i > 0) commandTail += ' ';
    for (char& c : *word) {
      if (c == ' ') c = kSpaceInWord;
      if (c == '\t') c = kTabInWord;
    }
    commandTail += *word;
  }
  commandTail += '\r';
  return words.size();
}

bool TakeCommandTail(std::string_view tail) {
  if (!TailCanCarry(tail)) return false;
  commandTail = std::string(tail) + '\r';
  return true;
}

const std::string& CommandTail() { return commandTail; }

std::size_t scanPosition = 0;

char CurrentChar() {
  const std::string& tail = CommandTail();
  return scanPosition < tail.size() ? tail[scanPosition] : '\r';
}

void Advance() {
  if (CurrentChar() != '\r') ++scanPosition;
}

void StepBack() {
  // After an Advance at the '\r', which moves nothing, this lands on the character before it.
  if (scanPosition > 0) --scanPosition;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

bool AtEndOfTail() { return CurrentChar() == '\r'; }

void SkipBlanks() {
  while (IsBlank(CurrentChar())) Advance();
}

std::string NextWord() {
  std::string word;
  while (!IsBlank(CurrentChar()) && !AtEndOfTail()) {
    word += CurrentChar();
    Advance();
  }
  SkipBlanks();
  return word;
}

std::uint16_t ReadNumber(std::uint16_t defaultValue) {
  if (CurrentChar() < '0' || CurrentChar() > '9') return defaultValue;
  std::uint16_t value = 0;
  while (CurrentChar() >= '0' && CurrentChar() <= '9') {
    // The cast wraps at each digit: for 65537, 6553 * 10 + 7 is kept as 1.
    value = static_cast<std::uint16_t>(value * 10 + (CurrentChar() - '0'));
    Advance();
  }
  return value;
}

}  // namespace zelt
