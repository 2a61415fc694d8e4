// Command l (and v): the table of an archive's entries with sizes, dates and totals.
#include "packer/list_command.h"

#include <string>

#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "archive/layout.h"
#include "console/output.h"
#include "console/progress.h"
#include "console/size_text.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/text_format.h"
#include "packer/archive_name.h"
#include "packer/damage_report.h"
#include "packer/open_archive.h"
#include "packer/show_comment.h"
#include "select/command_settings.h"
#include "select/entry_select.h"

namespace zelt {
namespace {

constexpr char kDoubleRule = '\xCD';  // ═
constexpr char kSingleRule = '\xC4';  // ─

// Carried from one ListEntry call to the next during a listing. headingPending also tells
// ListCommand at the end whether a table was begun at all.
struct ListState {
  bool headingPending = true;
  std::string lastDirectory;
  std::int64_t listedTotal = 0;  // 64-bit: unpacked sizes may add up past 2^31
};

// Text wider than the column comes back whole, so a long number pushes the line right instead of
// losing digits. The size test also keeps the unsigned subtraction from wrapping: "1234" in width
// 10 gets 6 blanks.
std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Number(std::int64_t value) { return std::to_string(value); }

// Called for every archive entry but prints once, so a listing that meets only comments shows no
// table heading.
void PrintHeading(ListState& state) {
  if (!state.headingPending) return;
  WriteLine();
  WriteLine(Msg("   Długość    Data     Czas    Nazwa"));
  WriteLine(FillString(kSingleRule, 10) + "  " + FillString(kSingleRule, 8) + "  " +
            FillString(kSingleRule, 5) + "    " + FillString(kSingleRule, 12));
  state.headingPending = false;
}

// Prints what one selected entry contributes; true when it printed a file line.
bool ListEntry(EntryReader& reader, const Entry& entry, ListState& state) {
  const std::string& storedName = entry.name;
  if (entry.type == kTypeComment) {
    ShowComment(reader, entry);
    return false;
  }
  if (entry.typeDamaged) {
    ReportDamagedEntry(storedName);
    return false;
  }
  if (entry.type != kTypeArchive) return false;
  PrintHeading(state);

  // A name ending in a backslash has no file part: it gets a line of its own, unless it was the
  // last directory shown, and adds nothing to the count or total.
  if (!storedName.empty() && storedName.back() == '\\') {
    if (storedName != state.lastDirectory) {
      state.lastDirectory = storedName;
      WriteName(storedName);
      WriteLine();
    }
    return false;
  }

  const FileEntryFields fields = ReadFileEntryFields(reader, entry);
  if (fields.damaged) {
    ReportDamagedEntry(storedName);
    return false;
  }
  const std::uint32_t size = fields.size;
  const std::uint32_t dateTime = fields.hasDateTime ? fields.dateTime : 0xFFFFFFFF;
  // Tested before the directory line, so an entry without a size leaves lastDirectory as it was.
  if (size == kNoSize) return false;

  const std::string dir = DirPart(storedName);
  // Only a change of directory prints a line, so entries stored in the order A, B, A show A twice.
  if (dir != state.lastDirectory) {
    state.lastDirectory = dir;
    WriteText(std::string(29, ' '));
    WriteName(dir.empty() ? "\\" : dir);
    WriteLine();
  }
  std::string line = RightAligned(Number(size), 10);
  if (dateTime == 0xFFFFFFFF) {
    line += std::string(20, ' ');
  } else {
    // The date is in the high 16 bits, the time in the low 16. The widths include the gaps between
    // columns: 10 + 10 + 7 + 4 puts the name at column 31, where the heading's last rule starts.
    line += RightAligned(FormatDate(static_cast<std::uint16_t>(dateTime >> 16)), 10);
    line += RightAligned(FormatTime(static_cast<std::uint16_t>(dateTime)), 7);
  }
  line += "    ";
  WriteText(line);
  WriteName(NamePart(storedName));
  WriteLine();
  state.listedTotal += size;
  return true;
}

}  // namespace

void ListCommand() {
  settings.commentFile = kNoCommentFile;
  ResolveArchiveName(true);
  File archive;
  OpenArchiveForReading(archive);
  const std::string& name = settings.archiveName;

  WriteText(Msg("Paczka  "));
  WriteName(name);
  WriteLine();
  // The rule runs from one column before the name to one after it, however long the name.
  WriteLine(std::string(7, ' ') + std::string(name.size() + 2, kDoubleRule));
  FileSource source(archive);
  EntryReader reader;
  std::string label;
  BeginEntries(reader, source, label);
  if (!label.empty()) WriteLine(label);

  // A single blank stands for no masks and selects every entry; the closing message compares with
  // it again to tell an empty archive from masks that matched nothing.
  if (settings.selection.empty()) settings.selection.assign(1, ' ');
  ListState state;
  std::uint64_t fileCount = 0;
  Entry entry;
  // The masks are tried first, so a comment entry is shown only if its name is selected too.
  while (NextEntry(reader, entry))
    if (EntrySelected(UpperCopy(entry.name)) && ListEntry(reader, entry, state)) ++fileCount;
  if (reader.walkDamaged) ReportDamagedWalk();

  if (state.headingPending) {
    WriteLine();
    WriteLine(
        Msg(settings.selection == " " ? "Paczka jest pusta" : "W paczce nie ma takich plików"));
  } else {
    WriteLine(FillString(kSingleRule, 10));
    WriteLine(RightAligned(Number(state.listedTotal), 10) + " = " +
              std::to_string(KiloBytes(state.listedTotal)) + " kB        " +
              std::to_string(fileCount) + " plik" +
              std::string(PolishPlural(fileCount, "  ", "i ", Msg("ów"))));
  }
  const std::int64_t archiveSize = FileSize(archive);
  WriteLine(RightAligned(Number(archiveSize), 10) + " = " + std::to_string(KiloBytes(archiveSize)) +
            " kB");
  // The result is taken and dropped: a failed close does not count as an error of the run.
  CloseFile(archive);
  IoResult();
}

}  // namespace zelt
