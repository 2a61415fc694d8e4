// The packer's start-up, usage texts, option errors and exit codes, as a user sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

const std::string kBriefUsage =
    "Sposób użycia:\n"
    "  zelt komenda paczka[.zel] [gdzie-rozpakować/] [pliki] [-opcje]\n"
    "\n"
    "Komendy:\n"
    "  ? - dokładniejsza informacja o sposobie użycia\n"
    "  a - spakowanie plików\n"
    "  d - skasowanie paczki / plików z paczki\n"
    "  e - rozpakowanie plików pomijając ścieżki zapisane w paczce\n"
    "  l - wypisanie zawartości archiwum\n"
    "  t - sprawdzenie paczki bez rozpakowywania plików\n"
    "  r - naprawa uszkodzonej paczki (nowa paczka obok)\n"
    "  x - rozpakowanie plików z pełną ścieżką zapisaną w paczce\n";

const std::string kOptions =
    "\n"
    "Opcje:\n"
    "  -x<pliki>      - bez tych plików\n"
    "  -m             - metoda pakowania:   (domyślnie -ml0)\n"
    "    -m0          - bez pakowania\n"
    "    -ml[stopień] - algorytm LZ (stopień kompresji: 0..4)\n"
    "    -mr          - algorytm RLE\n"
    "  -b<blok>       - wielkość bloku pakowania w kB (domyślnie 16)\n"
    "  -a             - nie pomija plików, które już były spakowane / rozpakowane\n"
    "  -z<plik>       - plik z komentarzem paczki\n"
    "  -s[plik[.sfx]] - samorozpakowująca się paczka\n"
    "  -n             - operacje bezpośrednio na paczce, bez tworzenia kopji\n"
    "  -l             - bez długich nazw Windowsów 95\n"
    "\n"
    "Na liście plików i po opcji -x:\n"
    "  PATH/*.txt         - tylko z danego katalogu\n"
    "  PATH, PATH/*/*.txt - razem z podkatalogami\n"
    "  brak listy plików  - katalog bieżący z podkatalogami\n"
    "                       (jeśli nie ma opcji -x ani -z ani -s)\n";

struct Case {
  std::vector<std::string> args;
  std::string out;  // after the banner
  int code;
};

TEST(Driver, UsageOptionErrorsAndBadCommands) {
  SKIP_FOR_WINDOWS_PROGRAMS(
      "the POSIX presentation of the usage; the Windows one has its own test");
  const std::vector<Case> cases = {
      {{}, kBriefUsage, 0},
      {{"-m0", "-ml4"}, kBriefUsage, 0},  // options alone are applied, then the brief usage
      {{"?"}, kBriefUsage + kOptions, 0},
      {{"l", "arch", "-?"}, kBriefUsage + kOptions, 0},
      {{"a?"}, kBriefUsage + kOptions, 0},
      {{"?", "-k"}, "Zły parametr: -k\n", 1},  // the rest of the line is read first
      {{"w"}, "Zła komenda: W\n", 1},
      {{"5"}, "Zła komenda: 5\n", 1},
      {{"l", "arch", "file", "-k"}, "Zły parametr: -k\n", 1},
      {{"-k", "l"}, "Zły parametr: -k\n", 1},
      {{"a-x*.bak"}, "Zły parametr: --\n", 1},
      {{"a/x*.bak"}, "Zły parametr: -/\n", 1},
      {{"-mx", "l"}, "Zły parametr: -mx\n", 1},
      {{"-Mx", "l"}, "Zły parametr: -Mx\n", 1},
      {{"l", "-m"}, "Zły parametr: -m\n", 1},
      {{"l", "-"}, "Zły parametr: -\n", 1},
      {{"l", "-b0"}, "Zły parametr: -b0\n", 1},
      {{"l", "-b33"}, "Zły parametr: -b33\n", 1},
      {{"l", "-b64"}, "Zły parametr: -b64\n", 1},
      {{"q", "-b32", "-b1", "-b", "-ml8", "-ml9", "-c0", "-mr", "-a", "-n", "-l", "-s", "-zx"},
       "Zła komenda: Q\n",
       1},
      {{"--help"}, kBriefUsage + kOptions, 0},
      {{"-h"}, kBriefUsage + kOptions, 0},
      {{"a", "arch", "-k", "--help"}, kBriefUsage + kOptions, 0},  // wherever it stands
      {{"--version"}, "", 0},
      {{"-h", "--version"}, kBriefUsage + kOptions, 0},  // the first of them counts
      {{"l", "-H"}, "Zły parametr: -H\n", 1},
      {{"l", "--helpme"}, "Zły parametr: --\n", 1},
      {{"l", "\xff"}, "Niedozwolona nazwa: \xff\n", 1},
      {{"l", "日本"}, "Niedozwolona nazwa: 日本\n", 1},
      // A carriage return would end the command line inside the argument: "d arch" alone
      // deletes the whole archive. The stand-ins for a blank and a tab would come back as such.
      {{"d", "arch", "\rb.txt"}, "Niedozwolona nazwa: \rb.txt\n", 1},
      {{"a", "arch",
        "a\x1f"
        "b.txt"},
       "Niedozwolona nazwa: a\x1f"
       "b.txt\n",
       1},
      {{"l", "arch",
        "a\x1e"
        "b.txt"},
       "Niedozwolona nazwa: a\x1e"
       "b.txt\n",
       1},
  };
  Sandbox box;
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    const RunResult r = box.Run(c.args);
    EXPECT_EQ(r.out, kBanner + c.out) << joined;
    EXPECT_EQ(r.exitCode, c.code) << joined;
    EXPECT_EQ(r.err, "") << joined;
  }
}

TEST(Driver, UsageOfAPackerThatCarriesAnArchive) {
  SKIP_FOR_WINDOWS_PROGRAMS(
      "the POSIX presentation of the usage; the Windows one has its own test");
  Sandbox box;
  // A copy of the packer with the 14-byte empty archive appended, its trailer naming the
  // packer's length as the archive start.
  std::ifstream in(ZeltBinary(), std::ios::binary);
  std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto start = static_cast<std::uint32_t>(program.size());
  program += std::string("Zelm\0\0Zelm", 10);
  for (int i = 0; i < 4; ++i) program += static_cast<char>(start >> (8 * i));
  box.WriteFile("selfx.exe", program, 0, 0755);

  const RunResult r = box.Run({}, ".", box.Path("selfx.exe"));
  std::string expected = kBriefUsage;
  expected.replace(expected.find("  zelt komenda paczka[.zel]"),
                   std::string("  zelt komenda paczka[.zel]").size(),
                   "  selfx komenda [paczka[.zel]|.");
  expected.replace(expected.find("[pliki] [-opcje]"), std::string("[pliki] [-opcje]").size(),
                   "[pliki]] [-opcje]");
  EXPECT_EQ(r.out, kBanner + "To jest samorozpakowująca się paczka\n\n" + expected);
  EXPECT_EQ(r.exitCode, 0);
}

TEST(Driver, ArchivesThatCannotBeReadEndEveryCommandWithCodeOne) {
  Sandbox box;
  box.WriteFile("text.zel", "plain text, no trailer");
  for (const std::string command : {"l", "e", "x", "d"}) {
    RunResult r = box.Run({command, "missing"});
    EXPECT_EQ(r.out, kBanner + "Nie mogę znaleźć paczki missing.zel\n") << command;
    EXPECT_EQ(r.exitCode, 1) << command;
    r = box.Run({command, "text", "*.*"});
    EXPECT_EQ(r.out, kBanner + "Plik text.zel nie jest paczką Z\n") << command;
    EXPECT_EQ(r.exitCode, 1) << command;
  }
  EXPECT_EQ(box.ReadFile("text.zel"), "plain text, no trailer");
}

// Runs zelt in `dir` with a standard output whose reader is already gone, or with no standard
// output at all (its descriptor closed, free for the next file the program opens).
int RunWithClosedOutput(const std::string& dir, const std::vector<std::string>& args,
                        bool noDescriptor = false) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  close(fds[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    if (noDescriptor) {
      close(STDOUT_FILENO);
    } else {
      dup2(fds[1], STDOUT_FILENO);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>("zelt")};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZeltBinary().c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Driver, ClosedStandardOutputEndsWithoutACrashOrTemporaryFile) {
  SKIP_FOR_WINDOWS_PROGRAMS("starts the POSIX program itself");
  Sandbox box;
  EXPECT_EQ(RunWithClosedOutput(box.Dir(), {"?"}), 1);
  // Enough names to fill the output buffer while the new archive is being written.
  for (int i = 0; i < 3000; ++i) box.WriteFile("d/file-with-a-long-name-" + std::to_string(i), "x");
  EXPECT_EQ(RunWithClosedOutput(box.Dir(), {"a", "arch", "d"}), 1);
  EXPECT_EQ(box.List(), std::vector<std::string>{"d"});
  // Without a descriptor the new archive would get its number, and the program's text would go
  // into the archive.
  EXPECT_EQ(RunWithClosedOutput(box.Dir(), {"a", "arch", "d"}, true), 1);
  EXPECT_EQ(box.List(), std::vector<std::string>{"d"});
}

}  // namespace
}  // namespace zelt::e2e
