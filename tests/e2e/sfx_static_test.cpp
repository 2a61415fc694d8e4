// The POSIX stub needs nothing of the machine that runs it: a static executable, small, that
// extracts its archive in a root holding nothing but the archive itself.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

#ifdef ZELT_STATIC_STUB
constexpr bool kStaticStub = true;
#else
constexpr bool kStaticStub = false;
#endif

#define SKIP_UNLESS_STATIC_STUB()                                \
  SKIP_FOR_WINDOWS_PROGRAMS("the Windows stub is a PE program"); \
  if (!kStaticStub) GTEST_SKIP() << "this build links the stub with the system's libraries"

// The program header types of an x86-64 (or other 64-bit) ELF executable.
std::vector<std::uint32_t> SegmentTypes(const std::string& image) {
  Elf64_Ehdr header;
  if (image.size() < sizeof header) return {};
  std::memcpy(&header, image.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    return {};
  std::vector<std::uint32_t> types;
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    const std::size_t at = header.e_phoff + i * header.e_phentsize;
    if (at + sizeof segment > image.size()) return {};
    std::memcpy(&segment, image.data() + at, sizeof segment);
    types.push_back(segment.p_type);
  }
  return types;
}

TEST(SfxStatic, TheStubCopyIsAStaticProgramUnder100KiB) {
  SKIP_UNLESS_STATIC_STUB();
  std::ifstream in(BinDir() + "/zeltsfx.sfx", std::ios::binary);
  const std::string stub{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_LT(stub.size(), 100u * 1024);
  const std::vector<std::uint32_t> types = SegmentTypes(stub);
  ASSERT_FALSE(types.empty()) << "not a 64-bit ELF program";
  for (const std::uint32_t type : types) {
    EXPECT_NE(type, std::uint32_t{PT_INTERP}) << "names a dynamic loader";
    EXPECT_NE(type, std::uint32_t{PT_DYNAMIC}) << "links shared libraries";
  }
}

// The archive runs as /setup.exe in a root that holds nothing else: no library, no loader, no
// /proc. As root through chroot itself; otherwise in a user namespace where that can be made.
constexpr const char* kRunInEmptyRoot = R"sh(
mkdir root && cp setup.exe root/ && ls -A root >before.txt || exit 1
[ "$(id -u)" -eq 0 ] && exec chroot root /setup.exe x
unshare --user --map-root-user true 2>/dev/null || exit 77
exec unshare --user --map-root-user chroot root /setup.exe x
)sh";

TEST(SfxStatic, ASelfExtractingArchiveRunsInARootHoldingOnlyItself) {
  SKIP_UNLESS_STATIC_STUB();
  Sandbox box;
  box.WriteFile("docs/readme.txt", std::string(3000, 'r') + "\n");
  box.WriteFile("docs/sub/notes.v2.txt", "notes\n");
  ASSERT_EQ(box.Run({"a", "-szeltsfx", "setup", "docs"}).exitCode, 0);

  const RunResult r = box.Run({"-c", kRunInEmptyRoot}, ".", "/bin/sh");
  if (r.exitCode == 77) GTEST_SKIP() << "neither root nor a user namespace: no chroot here";
  EXPECT_EQ(box.ReadFile("before.txt"), "setup.exe\n");
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\ndocs/sub/notes.v2.txt\n"), std::string::npos) << r.out;
  EXPECT_EQ(box.ReadFile("root/docs/readme.txt"), box.ReadFile("docs/readme.txt"));
  EXPECT_EQ(box.ReadFile("root/docs/sub/notes.v2.txt"), "notes\n");
}

}  // namespace
}  // namespace zelt::e2e
