/*
 * Checks the queue of found files and the key under which a file is looked up in it. AddFound
 * joins a prefix to an item's name and queues the result unless its key is already there; with
 * true as its last argument it removes the entry instead. FindInQueue makes the entry it finds
 * current, and CurrentNode, RemoveCurrent and MarkCurrentMet then work on that entry. Before any
 * lookup and after a removal, the head is the current one. Names that differ only in case share a
 * key on Windows and are two files elsewhere.
 */
#include <gtest/gtest.h>

#include <string>

#include "fs/codepage.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "fs/path_parts.h"
#include "names_temp_tree.h"
#include "select/file_queue.h"

namespace zelt {
namespace {

using test_support::FreshRun;

LongFindData FileItem(std::string name, std::int64_t size, std::uint32_t dateTime = 0x2E650000) {
  LongFindData item;
  item.attributes = kAttrArchive;
  item.dateTime = dateTime;
  item.size = size;
  item.longName = std::move(name);
  // Copied from the item, because name has already been moved from.
  item.hostName = item.longName;
  return item;
}

// The name comes without a closing backslash; AddFound has to add it.
LongFindData DirItem(std::string name) {
  LongFindData item;
  item.attributes = kAttrDirectory;
  item.longName = std::move(name);
  item.hostName = item.longName;
  return item;
}

// The drive and leading ".\\" steps are dropped, one after the other in "c:.\\a", while "..\\"
// stays. A bare "C:" is kept, as nothing would be left of it.
TEST(QueueKey, NormalisesButKeepsTheCaseOfAnExactDisk) {
  struct Case {
    const char* name;
    const char* key;
  };
  const Case cases[] = {
      {"C:\\DOC\\A.TXT", "DOC\\A.TXT"},
      {".\\.\\SUB\\B", "SUB\\B"},
      {"..\\X", "..\\X"},
      {"\\\\X", "\\X"},
      {"C:", "C:"},
      {"c:.\\a", "a"},
      {"Docs\\ReadMe.txt", "Docs\\ReadMe.txt"},
  };
  for (const Case& c : cases) {
    // Comparing with DiskNameKey of the expected text lets one table serve both kinds of disk;
    // StoredName keeps the case as given.
    EXPECT_EQ(QueueKey(c.name), DiskNameKey(c.key)) << c.name;
    EXPECT_EQ(StoredName(c.name), c.key) << c.name;
  }
#ifdef _WIN32
  EXPECT_EQ(QueueKey("Docs\\ReadMe.txt"), "DOCS\\README.TXT");  // folded as the disk folds
  EXPECT_NE(QueueKey(Msg("ą.txt")), QueueKey(Msg("Ą.txt")));    // ASCII letters only
#else
  EXPECT_NE(QueueKey("a.txt"), QueueKey("A.TXT"));
#endif
}

// A queue of its own for each test, in a fresh run.
class Queue : public FreshRun {
 protected:
  FileQueue queue;
};

TEST_F(Queue, AFileFoundTwiceIsQueuedOnceAtItsFirstPlace) {
  AddFound(queue, "", FileItem("a.txt", 10), false);
  AddFound(queue, "", FileItem("b.txt", 20), false);
  AddFound(queue, ".\\", FileItem("a.txt", 10), false);  // the same file through another prefix
  EXPECT_EQ(QueueLength(queue), 2u);
  // 10 + 20: finding a.txt again adds neither an entry nor its bytes.
  EXPECT_EQ(QueuedBytes(queue), 30);
  ASSERT_NE(CurrentNode(queue), nullptr);
  EXPECT_EQ(CurrentNode(queue)->name, "a.txt");
  EXPECT_EQ(CurrentNode(queue)->size, 10u);
  EXPECT_EQ(CurrentNode(queue)->attribute, kAttrArchive);
  EXPECT_EQ(CurrentNode(queue)->dateTime, 0x2E650000u);
}

TEST_F(Queue, NamesDifferingInCaseAreTwoFilesOnlyWhereTheDiskSaysSo) {
  AddFound(queue, "", FileItem("a.txt", 1), false);
  AddFound(queue, "", FileItem("A.TXT", 2), false);
  // Succeeds on either host: through the folded key of a.txt, or because A.TXT has an entry of its
  // own.
  EXPECT_TRUE(FindInQueue(queue, QueueKey("A.TXT")));
#ifdef _WIN32
  EXPECT_EQ(QueueLength(queue), 1u);  // one file: the first finding stands
  EXPECT_EQ(CurrentNode(queue)->name, "a.txt");
#else
  EXPECT_EQ(QueueLength(queue), 2u);
  // Size 2 shows that the lookup reached the second entry and not the head, whose size is 1.
  EXPECT_EQ(CurrentNode(queue)->size, 2u);
#endif
}

// Excluding a name that is not queued changes nothing and leaves no lasting ban behind, so the
// order of the calls decides what remains.
TEST_F(Queue, ExclusionRemovesOnlyWhatIsQueued) {
  AddFound(queue, "", FileItem("keep.txt", 1), false);
  AddFound(queue, "", FileItem("drop.bak", 2), false);
  AddFound(queue, "", FileItem("drop.bak", 2), true);
  AddFound(queue, "", FileItem("never.bak", 4), true);
  EXPECT_EQ(QueueLength(queue), 1u);
  EXPECT_FALSE(FindInQueue(queue, QueueKey("drop.bak")));
  EXPECT_FALSE(FindInQueue(queue, QueueKey("never.bak")));
  // An excluded file can be selected again by a later mask.
  AddFound(queue, "", FileItem("drop.bak", 2), false);
  EXPECT_EQ(QueueLength(queue), 2u);
}

TEST_F(Queue, DirectoriesGetABackslashAndNoSize) {
  AddFound(queue, "d\\", DirItem("e"), false);
  AddFound(queue, "d\\", DirItem("e"), false);
  EXPECT_EQ(QueueLength(queue), 1u);
  EXPECT_EQ(QueuedBytes(queue), 0);
  // The closing backslash belongs to the key too, so a lookup of a directory must include it.
  ASSERT_TRUE(FindInQueue(queue, QueueKey("d\\e\\")));
  EXPECT_EQ(CurrentNode(queue)->name, "d\\e\\");
  EXPECT_EQ(CurrentNode(queue)->size, 0u);
  AddFound(queue, "d\\", DirItem("e"), true);
  EXPECT_TRUE(QueueEmpty(queue));
}

TEST_F(Queue, LookupsRemovalsAndTheHead) {
  EXPECT_EQ(CurrentNode(queue), nullptr);
  for (const char* name : {"1", "2", "3", "4"}) AddFound(queue, "", FileItem(name, 1), false);
  EXPECT_EQ(CurrentNode(queue)->name, "1");  // finding files leaves the head current

  // The plain name serves as the key here, since a digit has neither case nor prefix to normalise.
  ASSERT_TRUE(FindInQueue(queue, "3"));
  RemoveCurrent(queue);
  EXPECT_EQ(CurrentNode(queue)->name, "1");  // after a removal the head is current again
  // A failed lookup still leaves an entry current. A caller that ignores the result and removes
  // would lose that entry, here the head.
  EXPECT_FALSE(FindInQueue(queue, "3"));
  EXPECT_EQ(CurrentNode(queue)->name, "1");
  ASSERT_TRUE(FindInQueue(queue, "4"));
  RemoveCurrent(queue);
  RemoveCurrent(queue);  // the head
  EXPECT_EQ(CurrentNode(queue)->name, "2");
  RemoveCurrent(queue);
  EXPECT_TRUE(QueueEmpty(queue));
  EXPECT_EQ(CurrentNode(queue), nullptr);
  RemoveCurrent(queue);  // nothing to remove
  EXPECT_TRUE(QueueEmpty(queue));
}

// MarkCurrentMet tells whether the entry had been met before, and marks it: false the first time,
// true from then on.
TEST_F(Queue, ANodeIsMetOnceAndStaysQueued) {
  for (const char* name : {"1", "2"}) AddFound(queue, "", FileItem(name, 1), false);
  EXPECT_FALSE(MarkCurrentMet(queue));  // no lookup made a node current
  ASSERT_TRUE(FindInQueue(queue, "2"));
  EXPECT_FALSE(MarkCurrentMet(queue));
  ASSERT_TRUE(FindInQueue(queue, "1"));
  // Still false, so the call made before any lookup did not mark the head, although CurrentNode
  // would have returned it.
  EXPECT_FALSE(MarkCurrentMet(queue));
  ASSERT_TRUE(FindInQueue(queue, "2"));
  EXPECT_TRUE(MarkCurrentMet(queue));
  EXPECT_EQ(CurrentNode(queue)->name, "2");
  EXPECT_EQ(QueueLength(queue), 2u);
}

TEST_F(Queue, ManyFilesKeepOrderAndIndex) {
  constexpr int kFiles = 100000;
  const auto name = [](int i) { return std::to_string(i).insert(0, 1, 'f'); };
  for (int i = 0; i < kFiles; ++i) AddFound(queue, "dir\\", FileItem(name(i), 3), false);
  // Finding every second file again must change neither the order, the count nor the byte total.
  for (int i = 0; i < kFiles; i += 2) AddFound(queue, "dir\\", FileItem(name(i), 3), false);
  EXPECT_EQ(QueueLength(queue), std::size_t(kFiles));
  EXPECT_EQ(QueuedBytes(queue), 3 * kFiles);
  // Removes f0, f3, f6 and so on, each through a lookup, so the index has to stay right while
  // entries vanish between others. f1 and f2 are then the first two left.
  for (int i = 0; i < kFiles; i += 3) {
    ASSERT_TRUE(FindInQueue(queue, QueueKey(std::to_string(i).insert(0, "dir\\f"))));
    RemoveCurrent(queue);
  }
  EXPECT_FALSE(FindInQueue(queue, QueueKey("dir\\f0")));
  ASSERT_TRUE(FindInQueue(queue, QueueKey("dir\\f1")));
  EXPECT_EQ(CurrentNode(queue)->name, "dir\\f1");
  // The head is the first survivor in discovery order.
  RemoveCurrent(queue);
  EXPECT_EQ(CurrentNode(queue)->name, "dir\\f2");
}

TEST_F(Queue, TotalWrapsLikeA32BitCounter) {
  AddFound(queue, "", FileItem("a", 0x7FFFFFFF), false);
  AddFound(queue, "", FileItem("b", 2), false);
  // 0x7FFFFFFF + 2 passes the largest signed 32-bit value. The cast compares the bits, whatever
  // sign the total has.
  EXPECT_EQ(static_cast<std::uint32_t>(QueuedBytes(queue)), 0x80000001u);
}

}  // namespace
}  // namespace zelt
