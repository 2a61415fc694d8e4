/*
 * Checks two questions about a name: whether DOS hosts reserve it, which has the same answer on
 * every host, and whether it may be created here, which also depends on kHostHasDosDevices.
 */
#include <gtest/gtest.h>

#include "fs/output_name.h"

namespace zelt {
namespace {

TEST(OutputName, DeviceNamesAndVanishingEndsAreReservedOnDosHosts) {
  for (const char* reserved :
       {"NUL", "nul", "nul.txt", "NUL.", "NUL ", "Nul .tar.gz", "CON", "prn", "AUX.c", "com1",
        "COM9.log", "lpt1", "LPT9.txt", "CONIN$", "conout$.x", "CLOCK$", "a.", "a ", "..."})
    EXPECT_TRUE(IsReservedOnDosHosts(reserved)) << reserved;
  for (const char* ordinary : {"NULL", "nul_", "xnul", "CON1", "COM0", "COM10", "LPT", "COM",
                               "CLOCK", "a.b", " a", ".a", "a.txt", "CONSOLE.TXT", "NUL-x.txt"})
    EXPECT_FALSE(IsReservedOnDosHosts(ordinary)) << ordinary;
}

TEST(OutputName, OnlyAHostWithDosDevicesRefusesThem) {
  // One bad component is enough: `dir.` fails through its directory, not its file name.
  for (const char* name : {"NUL", "sub\\nul.txt", "dir.\\f.txt", "f "})
    EXPECT_EQ(IsSafeOutputName(name), !kHostHasDosDevices) << name;
  EXPECT_TRUE(IsSafeOutputName("sub\\ok.txt"));
  EXPECT_FALSE(IsSafeOutputName("sub\\..\\x"));
}

}  // namespace
}  // namespace zelt
