/*
 * Checks which names a directory walk puts in the queue, in what order, and what it prints on the
 * way. Each test builds a small tree on disk, passes selection tokens to Walk, and then compares
 * the printed text, the byte total and the queued names. The tests share one queue and one walk
 * through the fixture, and Queued empties the queue so that a second Walk in the same test starts
 * afresh. Names go onto the disk with forward slashes and come out of the queue with backslashes,
 * where a trailing backslash marks a directory entry.
 */
#include "select/walker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/output_stream.h"
#include "fs/codepage.h"
#include "fs/host_path.h"
#include "names_temp_tree.h"
#include "select/command_settings.h"
#include "select/file_queue.h"
#include "select/selection_list.h"

namespace zelt {
namespace {

using test_support::FreshRun;
using test_support::HostFile;
using test_support::Shown;
using test_support::TempTree;
using Names = std::vector<std::string>;

class Walker : public FreshRun {
 protected:
  // Walks the tokens of a selection list and returns what was printed.
  std::string Walk(const std::vector<std::string>& tokens) {
    ::testing::internal::CaptureStdout();
    for (const std::string& token : tokens) WalkToken(walk, token);
    // Text still held in the program's own output buffer would miss the capture, so it is flushed
    // before the capture ends.
    FlushOutput();
    return ::testing::internal::GetCapturedStdout();
  }
  // Empties the queue, returning its names in order.
  Names Queued() {
    Names names;
    // A null node ends the loop. The name is copied before RemoveCurrent takes the node away.
    while (QueueNode* node = CurrentNode(queue)) {
      names.push_back(node->name);
      RemoveCurrent(queue);
    }
    return names;
  }
  TempTree tree;
  FileQueue queue;
  // Built from queue, so it must stay declared after it: members are initialised in declaration
  // order.
  DirectoryWalk walk{queue, {}};
};

TEST_F(Walker, FilesFirstThenSubdirectoriesDepthFirstInByteOrder) {
  TempTree::File("b.txt", 2);
  TempTree::File("a.txt", 1);
  TempTree::File("sub2/x", 10);
  TempTree::File("sub1/y", 20);
  TempTree::File("sub1/deep/z", 30);
  TempTree::Dir("empty");
  TempTree::Dir("Sub0");
  TempTree::Dir("sub1/deep/void");
  EXPECT_EQ(Walk({""}), "");
  // 2 + 1 + 10 + 20 + 30 = 63; the directory entries add nothing.
  EXPECT_EQ(QueuedBytes(queue), 63);
  // Uppercase letters have smaller byte values, so Sub0 precedes empty. A directory gets its own
  // entry only when it yields nothing else, which is why sub1 is absent and sub1\deep\void is
  // present.
  EXPECT_EQ(Queued(), (Names{"a.txt", "b.txt", "Sub0\\", "empty\\", "sub1\\y", "sub1\\deep\\z",
                             "sub1\\deep\\void\\", "sub2\\x"}));
}

TEST_F(Walker, DirectoryTokensQueueEmptySubdirectoriesButNeverThemselves) {
  TempTree::Dir("d/e");
  TempTree::Dir("lonely");
  TempTree::File("t/a.txt");
  TempTree::Dir("t/none");
  // The empty directory lonely is named by its own token and so is not queued, and a file mask
  // such as t\*.txt does not bring in t\none.
  Walk({"d", "lonely", "t\\*.txt"});
  EXPECT_EQ(Queued(), (Names{"d\\e\\", "t\\a.txt"}));
  Walk({"t\\"});
  EXPECT_EQ(Queued(), (Names{"t\\a.txt", "t\\none\\"}));
  // Here lonely is found beneath the token's directory rather than named by it, so it is queued.
  Walk({"."});
  EXPECT_EQ(Queued(), (Names{".\\d\\e\\", ".\\lonely\\", ".\\t\\a.txt", ".\\t\\none\\"}));
}

TEST_F(Walker, ARecursiveMaskTypedByTheUserQueuesNoDirectory) {
  TempTree::File("a.TXT");
  TempTree::File("b.txt");
  TempTree::File("x/c.TXT");
  TempTree::Dir("x/empty");
  Walk({"*\\*.TXT"});
#ifdef _WIN32
  EXPECT_EQ(Queued(), (Names{"a.TXT", "b.txt", "x\\c.TXT"}));  // the disk folds ASCII letters
#else
  EXPECT_EQ(Queued(), (Names{"a.TXT", "x\\c.TXT"}));  // the disk compares exactly
#endif
}

TEST_F(Walker, ExclusionsTakeEffectInListOrder) {
  TempTree::File("a.txt");
  TempTree::File("b.bak");
  TempTree::File("d/c.bak");
  Walk({"*.*", "*.bak\x18"});
  EXPECT_EQ(Queued(), (Names{"a.txt"}));
  // With the exclusion first there is nothing to remove yet, and the later mask queues b.bak.
  Walk({"*.bak\x18", "*.*"});
  EXPECT_EQ(Queued(), (Names{"a.txt", "b.bak"}));
  Walk({"", "d\x18"});
  EXPECT_EQ(Queued(), (Names{"a.txt", "b.bak"}));
  // The recursive exclusion drops both .bak files, then the last token puts one of them back.
  Walk({"", "*\\*.bak\x18", "d\\c.bak"});
  EXPECT_EQ(Queued(), (Names{"a.txt", "d\\c.bak"}));
}

TEST_F(Walker, AFileFoundByTwoMasksIsQueuedOnceAndCountedOnce) {
  TempTree::File("a.txt", 100);
  TempTree::File("b.txt", 1);
  // Five spellings reach the same two files. The first one to queue a file fixes its name and
  // place, so b.txt stays ahead of a.txt.
  Walk({"b.txt", "*.txt", ".\\b.txt", "C:b.txt", "c:"});
  EXPECT_EQ(QueuedBytes(queue), 101);
  EXPECT_EQ(Queued(), (Names{"b.txt", "a.txt"}));
}

TEST_F(Walker, DotDirectoriesAreNeverEnteredButDotFilesArePacked) {
  TempTree::File(".git/config");
  TempTree::File("src/.cache/x");
  TempTree::File(".profile");
  TempTree::File("src/.keep");
  Walk({""});
  EXPECT_EQ(Queued(), (Names{".profile", "src\\.keep"}));
}

TEST_F(Walker, LinksToFilesArePackedAndLinksToDirectoriesNeverFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links are a POSIX fixture";
#endif
  TempTree::File("dir/real", 6);
  TempTree::Link("..", "dir/up");
  TempTree::Link("real", "dir/alias");
  TempTree::Link("dir", "dirlink");
  Walk({""});
  // The alias counts with the size of its target: 6 + 6. Following dir/up would lead back to the
  // top of the tree.
  EXPECT_EQ(QueuedBytes(queue), 12);
  EXPECT_EQ(Queued(), (Names{"dir\\alias", "dir\\real"}));
}

TEST_F(Walker, ALinkThatPointsNowhereIsReportedOnceAndLeftOut) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links are a POSIX fixture";
#endif
  TempTree::File("d/real", 4);
  TempTree::Link("gone", "d/dangling");
  TempTree::Link("loop", "d/loop");
  TempTree::Dir("only");
  TempTree::Link("nothing", "only/dangling");
  // The second and third tokens meet the broken links in d again but print nothing more about
  // them.
  EXPECT_EQ(Walk({"d", "", "d\\dangling"}),
            "d/dangling <- Błąd otwarcia pliku!\n"
            "d/loop <- Błąd otwarcia pliku!\n"
            "only/dangling <- Błąd otwarcia pliku!\n");
  EXPECT_EQ(settings.fileErrors, 3);
  EXPECT_EQ(QueuedBytes(queue), 4);
  // The directory that holds only a broken link is still recorded; an exclusion says nothing.
  EXPECT_EQ(Queued(), (Names{"d\\real", "only\\"}));
  EXPECT_EQ(Walk({std::string("only\\dangling") + kExclusionMark}), "");
}

TEST_F(Walker, NamesThatCannotBeStoredAreReportedOnceAndLeftOut) {
#ifdef _WIN32
  GTEST_SKIP() << "a line break and bytes that are not UTF-8 cannot be Windows names";
#endif
  TempTree::File("sub/日本.txt");
  TempTree::File("sub/ok.txt", 3);
  TempTree::File("sub/line\nbreak");
  TempTree::File("only/\xff\xfe");
  TempTree::File("日本/inside.txt");
  // The refused directory is reported once under its own name, and the file inside it gets no
  // message.
  const std::string shown = Walk({"sub", "", "*\\*.*"});
  EXPECT_EQ(shown,
            "sub/line?break <- Niedozwolona nazwa pliku!\n"
            "sub/日本.txt <- Niedozwolona nazwa pliku!\n"
            "only/?? <- Niedozwolona nazwa pliku!\n"  // bytes that are no UTF-8
            "日本/ <- Niedozwolona nazwa pliku!\n");
  EXPECT_EQ(settings.fileErrors, 4);
  EXPECT_EQ(QueuedBytes(queue), 3);
  // A directory holding only refused names is still recorded.
  EXPECT_EQ(Queued(), (Names{"sub\\ok.txt", "only\\"}));
}

TEST_F(Walker, StoredNamesLongerThan255BytesAreRefused) {
  const std::string directory(60, 'd');
  TempTree::File(directory + "/" + std::string(194, 'f'));  // 60 + 1 + 194 = 255 bytes
  TempTree::File(directory + "/" + std::string(195, 'g'));
  const std::string shown = Walk({".\\" + directory});
  EXPECT_EQ(shown,
            Shown(directory + "/" + std::string(195, 'g') + " <- Niedozwolona nazwa pliku!\n"));
  EXPECT_EQ(Queued(), (Names{".\\" + directory + "\\" + std::string(194, 'f')}));
}

TEST_F(Walker, FilesOf2GiBOrMoreAreRefused) {
  TempTree::File("big");
  TempTree::File("fits");
  // The cast widens the operand before the shift, as 2^31 does not fit in a 32-bit int. The other
  // file is one byte smaller, exactly 0x7FFFFFFF.
  std::filesystem::resize_file("big", std::uintmax_t(1) << 31);
  std::filesystem::resize_file("fits", (std::uintmax_t(1) << 31) - 1);
  EXPECT_EQ(Walk({""}), "big <- Plik za duży!\n");  // console output is UTF-8
  EXPECT_EQ(settings.fileErrors, 1);
  EXPECT_EQ(QueuedBytes(queue), 0x7FFFFFFF);
  EXPECT_EQ(Queued(), (Names{"fits"}));
}

TEST_F(Walker, ClassicSearchFindsOnlyShortNames) {
  settings.noLongNames = true;
  TempTree::File("readme.txt");
  TempTree::File("a long name.txt");
  TempTree::File("long directory/inside.txt");
  TempTree::File("docs/notes.text");
  TempTree::File("docs/NOTES.TXT");
  Walk({""});
  // Names with spaces and the four-letter extension are passed over silently, without counting as
  // errors.
  EXPECT_EQ(Queued(), (Names{"readme.txt", "docs\\NOTES.TXT"}));
  EXPECT_EQ(settings.fileErrors, 0);
}

// A walk lists each directory once, for its files and its subdirectories; the next walk lists
// it anew.
TEST_F(Walker, EachWalkReadsTheTreeAsItStandsThen) {
  TempTree::File("d/a");
  Walk({"d"});
  EXPECT_EQ(Queued(), (Names{"d\\a"}));
  TempTree::File("d/b");
  TempTree::Dir("d/new");
  Walk({"d"});
  EXPECT_EQ(Queued(), (Names{"d\\a", "d\\b", "d\\new\\"}));
}

TEST_F(Walker, TheArchiveAndItsTemporaryCopyAreNeverQueued) {
  TempTree::File("arch.zel");
  TempTree::File("a.txt");
  TempTree::File("out/zeltAB12cd");
  TempTree::File("out/b.txt");
  TempTree::File("tmp/zeltAB12cd");
  settings.archivePath = ExpandFullPath("arch.zel");
  settings.tempPath = ExpandFullPath("tmp\\zeltAB12cd");
  // The match is on the full path, so the file of the same name in out is still queued. With its
  // only file left out, tmp is recorded as a directory.
  Walk({"", "arch.zel", ".\\tmp\\*.*"});
  EXPECT_EQ(Queued(), (Names{"a.txt", "out\\b.txt", "out\\zeltAB12cd", "tmp\\"}));
}

TEST_F(Walker, AbsoluteMasksKeepTheirPrefix) {
  TempTree::File("sub/a");
  const std::string root = *FromHostPath(tree.Root());
  Walk({root + "\\sub"});
  EXPECT_EQ(Queued(), (Names{root + "\\sub\\a"}));
}

TEST_F(Walker, PolishLettersRoundTripThroughTheDisk) {
#ifdef _WIN32
  // The Windows disk holds "ą" and "Ą" as one name, so one case is enough there.
  const std::string letters = "ąćęłńóśźż";
#else
  const std::string letters = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
#endif
  Names expected;
  // Each of these letters takes two bytes in UTF-8, hence the step of 2.
  for (std::size_t i = 0; i < letters.size(); i += 2) {
    const std::string letter = letters.substr(i, 2);
    TempTree::File("Zażółć/" + letter + ".txt");
    expected.push_back(Msg("Zażółć\\" + letter + ".txt"));
  }
  // Code page 852 orders letters differently: ć is 0x86 and ą is 0xA5 there, yet ą comes first in
  // UTF-8.
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return Cp852ToUtf8(a) < Cp852ToUtf8(b);  // the order of the host's bytes
  });
  Walk({Msg("Zażółć")});
  const Names queued = Queued();
  EXPECT_EQ(queued, expected);
  // Converting each queued name back must lead to the file that was created.
  for (const std::string& name : queued)
    EXPECT_TRUE(std::filesystem::exists(HostFile(ToHostPath(name)))) << Cp852ToUtf8(name);
}

}  // namespace
}  // namespace zelt
