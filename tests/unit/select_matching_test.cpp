/*
 * Checks how a selection list picks names: how it is split into words, how one mask matches one
 * name, how a mask applies to an entry's path, and how the words together decide. A blank ends a
 * word, and a word ending in \x18 excludes what it matches. EntrySelected reads its list from the
 * shared settings, so the tests that use it set the list before each call and reset the settings
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/codepage.h"
#include "select/command_settings.h"
#include "select/entry_select.h"
#include "select/selection_list.h"

namespace zelt {
namespace {

// Relies on NextToken moving the position forward on each call; the loop ends once the position
// reaches the end of the list.
std::vector<std::string> Tokens(std::string_view list) {
  std::vector<std::string> tokens;
  std::string token;
  for (std::size_t position = 0; position < list.size();) {
    NextToken(list, position, token);
    tokens.push_back(token);
  }
  return tokens;
}

TEST(SelectionList, TokensEndAtBlanksAndThePositionPassesTheList) {
  std::size_t position = 0;
  std::string token;
  const std::string list = "a.txt b.txt ";
  NextToken(list, position, token);
  EXPECT_EQ(token, "a.txt");
  EXPECT_EQ(position, 6u);
  NextToken(list, position, token);
  EXPECT_EQ(token, "b.txt");
  EXPECT_EQ(position, 12u);

  // A lone blank ends an empty word, so the list holds one word, not none. EntrySelected depends
  // on the difference.
  EXPECT_EQ(Tokens(" "), std::vector<std::string>{""});
  // The marker stays part of the word. The blank behind \x18 also ends the escape in the source; a
  // hex digit there would be read into it.
  EXPECT_EQ(Tokens("x\x18 y "), (std::vector<std::string>{"x\x18", "y"}));
  EXPECT_EQ(Tokens("unterminated"), std::vector<std::string>{"unterminated"});
}

// 200 words of ten letters and a blank make 2200 characters. The last word is built from 199 % 26
// = 17, so it is ten times 'r'.
TEST(SelectionList, NoLengthLimit) {
  std::string list;
  for (int i = 0; i < 200; ++i) list += std::string(10, char('a' + i % 26)) + ' ';
  const auto tokens = Tokens(list);
  ASSERT_EQ(tokens.size(), 200u);
  EXPECT_EQ(tokens[199], std::string(10, char('a' + 199 % 26)));
}

// A star takes everything up to the dot and gives nothing back: in "*X.TXT" it has already taken
// the X of "AX.TXT", so the mask's own X finds none. A question mark may stand for nothing before
// a dot or at the end, but in "A?C" against "AC" it takes the C.
TEST(WildcardMatch, OnePassWithoutBacktracking) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.TXT", "README.TXT", true},
      {"*.TXT", "DOCS\\README.TXT", false},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"*.*", "README", true},
      {"*.*", "README.TXT", true},
      {"*.*", "A.B.C", false},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"README.", "README", true},
      {"*X.TXT", "X.TXT", false},
      {"*X.TXT", "AX.TXT", false},
      {"A?C", "AC", false},
      {"A?C", "ABC", true},
      {"A*\\B", "AX\\B", false},
      {"A\\B", "A\\B", true},
      {"A?B", "A\\B", false},
      {"a.txt", "A.TXT", true},
      {"", "", true},
      {"", "A", false},
      {"ABC", "AB", false},
      {"??", "A", true},
      {"DOCS\\*.TXT", "DOCS\\A.TXT", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.mask, c.name), c.match) << c.mask << " ~ " << c.name;
  // Letters outside a-z compare exactly.
  EXPECT_FALSE(WildcardMatch(Msg("Ł*.TXT"), Msg("ł.TXT")));
  // Only the first letter of the mask differs from the failing line above, so that letter alone
  // caused the mismatch.
  EXPECT_TRUE(WildcardMatch(Msg("ł*.TXT"), Msg("ł.TXT")));
}

// A mask naming a directory covers it and everything below, but only at a backslash, so "DOCS"
// leaves out "DOCSX.TXT". "\\*\\" reaches any depth, including none; without it a mask stays in
// its own directory.
TEST(MaskMatchesEntry, PlainRecursiveAndDirectoryMasks) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"DOCS", "DOCS\\", true},
      {"DOCS", "DOCS\\A.TXT", true},
      {"DOCS", "DOCS\\SUB\\B.TXT", true},
      {"DOCS", "DOCSX.TXT", false},
      {"DOCS", "DOC", false},
      {"DOCS\\", "DOCS\\SUB\\B.TXT", true},
      {"DOCS\\", "DOCSX\\B.TXT", false},
      {"DOCS\\*.TXT", "DOCS\\A.TXT", true},
      {"DOCS\\*.TXT", "DOCS\\SUB\\B.TXT", false},
      {"DOCS\\*\\*.TXT", "DOCS\\A.TXT", true},
      {"DOCS\\*\\*.TXT", "DOCS\\SUB\\B.TXT", true},
      {"DOCS\\*\\*.TXT", "DOCS\\SUB\\B.BAK", false},
      {"DOCS\\*\\*.TXT", "OTHER\\B.TXT", false},
      {"*\\*.TXT", "A.TXT", true},
      {"*\\*.TXT", "X\\Y\\Z\\A.TXT", true},
      {"*\\*.TXT", "X\\A.BAK", false},
      {"*.TXT", "A.TXT", true},
      {"*.TXT", "X\\A.TXT", false},
      {".\\*.TXT", "A.TXT", true},
      {".\\*.TXT", "X\\A.TXT", false},
      {"\\*.TXT", "A.TXT", true},
      {"DOCS\\*\\", "DOCS\\SUB\\B.TXT", true},
      {"DOCS\\*\\", "DOCS\\", true},
      {"DOCS\\*\\", "DOCSX\\A", false},
      {".", "ANY\\THING", true},
      {"\\", "ANY", true},
      {".\\", "ANY", true},
      {"", "ANY", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaskMatchesEntry(c.mask, c.name), c.match) << c.mask << " ~ " << c.name;
}

class EntrySelection : public ::testing::Test {
 protected:
  void TearDown() override { ResetSettings(); }
  bool Selected(std::string list, std::string_view name) {
    settings.selection = std::move(list);
    return EntrySelected(name);
  }
};

// The words are taken in order and each match overrides the one before: A.BAK is selected by *.*,
// dropped by *.BAK\x18 and selected again by its own name.
TEST_F(EntrySelection, TheLastMatchingWordDecides) {
  EXPECT_FALSE(Selected("DOCS\\*.* DOCS\\OLD.TXT\x18 ", "DOCS\\OLD.TXT"));
  EXPECT_TRUE(Selected("DOCS\\*.* DOCS\\OLD.TXT\x18 ", "DOCS\\NEW.TXT"));
  EXPECT_TRUE(Selected("DOCS\\OLD.TXT\x18 DOCS\\*.* ", "DOCS\\OLD.TXT"));
  EXPECT_TRUE(Selected("*.* *.BAK\x18 A.BAK ", "A.BAK"));
}

// An entry starts out unselected. The one empty word in " " matches every name, while "" has no
// word that could select anything, and neither has a list of exclusions alone.
TEST_F(EntrySelection, EmptyListsAndExclusionsOnly) {
  EXPECT_TRUE(Selected(" ", "ANY\\NAME"));
  EXPECT_FALSE(Selected("", "ANY\\NAME"));
  EXPECT_FALSE(Selected("*.BAK\x18 ", "A.TXT"));
  EXPECT_FALSE(Selected("\x18 ", "A.TXT"));  // an empty exclusion removes everything
}

TEST_F(EntrySelection, MasksAreFoldedButPolishLettersAreNot) {
  EXPECT_TRUE(Selected("docs\\*.txt ", "DOCS\\A.TXT"));
  EXPECT_TRUE(Selected("docs ", "DOCS\\SUB\\A.TXT"));
  // Folding turns only the w and the extension into capitals, so ó and ł in the mask do not meet Ó
  // and Ł in the name.
  EXPECT_FALSE(Selected(Msg("żółw.txt "), Msg("żÓŁW.TXT")));
  EXPECT_TRUE(Selected(Msg("żółw.txt "), Msg("żółW.TXT")));
}

}  // namespace
}  // namespace zelt
