// A new archive whose write fails part way, at every stage of add, update and delete: the
// command ends at that write with one message, the old archive keeps its bytes and no
// temporary file stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/byte_sink.h"
#include "console/console_start.h"
#include "fs/platform.h"
#include "names_temp_tree.h"
#include "packer/archive_files.h"
#include "packer/driver.h"

namespace zelt {
namespace {

using test_support::TempTree;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

// In the child: the packer with these arguments, its new archive going to a memory sink whose
// call number `failAt` fails; the output goes to the stream the death test reads.
[[noreturn]] void RunFailingAt(std::vector<std::string> args, int failAt) {
  dup2(STDERR_FILENO, STDOUT_FILENO);
  InitPlatform();
  StartConsole();
  std::vector<char*> argv{const_cast<char*>("zelt")};
  for (std::string& a : args) argv.push_back(a.data());
  BuildCommandTail(static_cast<int>(argv.size()), argv.data());
  static MemorySink sink;
  sink.failAtCall = failAt;
  if (failAt != 0) SetNewArchiveTarget(&sink);
  RunCommandLine();
}

// Files whose packing takes well over 50 writes of the new archive: bytes that do not pack,
// two blocks each.
void MakeFiles(const char* suffix) {
  std::filesystem::create_directories("in");
  std::uint32_t state = 12345;
  for (int i = 0; i < 8; ++i) {
    std::string bytes(20000 + 1000 * i, '\0');
    for (char& c : bytes) {
      state = state * 1103515245 + 12345;
      c = static_cast<char>(state >> 24);
    }
    std::ofstream("in/f" + std::to_string(i) + suffix, std::ios::binary) << bytes;
  }
}

TEST(ArchiveWriteFailure, AddUpdateAndDeleteEndAtTheFailedWrite) {
  // The child must work in this test's directory, as a fork does.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempTree tree;
  MakeFiles(".txt");
  // A real archive to update and delete from, made by the packer itself in a child (with no
  // failing sink in its way).
  EXPECT_EXIT(RunFailingAt({"a", "arch", "in"}, 0), ::testing::ExitedWithCode(0), "");
  const std::string archive = Read("arch.zel");
  ASSERT_GT(archive.size(), 100000u);
  MakeFiles(".new");  // found by the update below as new files

  // Each table runs up to the command's last write: the trailer.
  const std::vector<int> everyStage = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* target;  // the archive named in the message
    std::vector<int> failures;
  } commands[] = {
      {"add", {"a", "fresh", "in"}, "fresh.zel", everyStage},
      {"update", {"a", "arch", "in"}, "arch.zel", everyStage},
      // The start, then each kept entry's header and body, then the trailer (the 16th).
      {"delete", {"d", "arch", "in/f3.txt"}, "arch.zel", {1, 2, 3, 4, 7, 10, 15, 16}},
  };
  for (const auto& command : commands) {
    for (const int n : command.failures) {
      SCOPED_TRACE(std::string(command.what) + ", write " + std::to_string(n));
      const std::set<std::string> before = Names(".");
      EXPECT_EXIT(RunFailingAt(command.args, n), ::testing::ExitedWithCode(1),
                  std::string("[^!]\nNie mogę utworzyć paczki ") + command.target + "\n$");
      EXPECT_TRUE(Read("arch.zel") == archive) << "the old archive changed";
      EXPECT_EQ(Names("."), before) << "a temporary file stayed";
      std::ofstream("arch.zel", std::ios::binary) << archive;
    }
  }
}

}  // namespace
}  // namespace zelt
