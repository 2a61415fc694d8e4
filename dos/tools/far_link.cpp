// far_link: the post-link step of a real-mode DOS program with more code than one segment holds
// (dos/mz_far.ld.in), a program of the build machine.
//
//   far_link link LD ARGS...  links with LD ARGS twice, keeping the relocations (-q): first with
//                             no entries, to learn them, then with room for them; then routes
//                             each call and function address that needs it through an entry
//                             and writes the dispatcher area, the entries and their table into
//                             the output. Fails, removing the output, on any reference to code
//                             it cannot prove safe.
//   far_link check ELF        says what `link` would refuse in an image linked with -q.
//
// What is safe: in each code segment every reference to code of the same segment; a near call
// or jump (calll rel32, jmpl rel32, jmp rel16, jcc rel16) into another segment, which goes to
// the entry of its target instead; an absolute reference to a function's start from anywhere,
// which becomes the entry's offset, the same in every segment, so that function pointers,
// vtables and the constructors' table work from any segment. Everything else that reaches code
// is refused: a PC-relative reference into another segment that is not such a call or jump, an
// absolute reference to code that is not a function's start from data (a switch's jump table:
// the DOS build compiles with -fno-jump-tables) or from another segment (a label used with its
// own CS), a reference of another kind, and a code segment over 64 KiB.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// ELF32, little-endian: the section headers, the symbol table and the REL relocation sections.
constexpr std::uint32_t kRel = 9;
constexpr std::uint32_t kAlloc = 2;
constexpr std::uint8_t kFunction = 2;
constexpr std::uint16_t kAbsolute = 0xFFF1;
constexpr std::uint32_t kR32 = 1, kPc32 = 2, kR16 = 20, kPc16 = 21;
constexpr std::uint32_t kEntryBytes = 6;  // pushw $index; jmp far_dispatch

struct Section {
  std::string name;
  std::uint32_t type, flags, addr, offset, size, link, info;
  int segment = -1;  // the code segment of a section .textN, else -1
};

struct Symbol {
  std::string name;
  std::uint32_t value;
  std::uint16_t section;
  std::uint8_t type;
};

struct Image {
  std::vector<std::uint8_t> bytes;
  std::vector<Section> sections;
  std::vector<Symbol> symbols;
  int symbolSection = -1;

  std::uint32_t Read(std::uint32_t at, int width) const {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | bytes.at(at + i);
    return v;
  }
  void Write(std::uint32_t at, int width, std::uint32_t v) {
    for (int i = 0; i < width; ++i, v >>= 8) bytes.at(at + i) = static_cast<std::uint8_t>(v);
  }
  std::string Text(std::uint32_t at) const {
    std::string s;
    while (bytes.at(at) != 0) s += static_cast<char>(bytes[at++]);
    return s;
  }
  std::optional<std::uint32_t> Value(const std::string& name) const {
    for (const Symbol& s : symbols)
      if (s.name == name) return s.value;
    return std::nullopt;
  }
  // The file position of address `a` of a section.
  std::uint32_t At(const Section& s, std::uint32_t a) const { return s.offset + (a - s.addr); }
};

bool Load(const std::string& path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  image.bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (image.bytes.size() < 52 || image.Read(0, 4) != 0x464C457F || image.bytes[4] != 1)
    return false;
  const std::uint32_t table = image.Read(0x20, 4);
  const std::uint32_t count = image.Read(0x30, 2);
  const std::uint32_t names = image.Read(0x32, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t h = table + i * 40;
    Section s{std::to_string(image.Read(h, 4)),
              image.Read(h + 4, 4),
              image.Read(h + 8, 4),
              image.Read(h + 12, 4),
              image.Read(h + 16, 4),
              image.Read(h + 20, 4),
              image.Read(h + 24, 4),
              image.Read(h + 28, 4)};
    image.sections.push_back(s);
  }
  const std::uint32_t nameTable = image.sections.at(names).offset;
  for (Section& s : image.sections) {
    s.name = image.Text(nameTable + std::stoul(s.name));
    if (s.name.size() > 5 && s.name.compare(0, 5, ".text") == 0 &&
        s.name.find_first_not_of("0123456789", 5) == std::string::npos)
      s.segment = std::stoi(s.name.substr(5));
  }
  for (std::size_t i = 0; i < image.sections.size(); ++i) {
    const Section& s = image.sections[i];
    if (s.type != 2) continue;  // SHT_SYMTAB
    image.symbolSection = static_cast<int>(i);
    const std::uint32_t strings = image.sections.at(s.link).offset;
    for (std::uint32_t at = s.offset; at < s.offset + s.size; at += 16)
      image.symbols.push_back({image.Text(strings + image.Read(at, 4)), image.Read(at + 4, 4),
                               static_cast<std::uint16_t>(image.Read(at + 14, 2)),
                               static_cast<std::uint8_t>(image.bytes[at + 12] & 0xF)});
  }
  return image.symbolSection >= 0;
}

// A site to redirect to an entry: a field of `width` bytes at file position `at`, holding an
// address (absolute) or a displacement from `next`, the address after the field.
struct Patch {
  std::uint32_t at;
  int width;
  bool relative;
  std::uint32_t next;
  std::uint32_t entry;
};

struct Plan {
  std::vector<std::string> refusals;
  std::map<std::pair<int, std::uint32_t>, std::uint32_t> entryOf;  // (segment, offset) -> index
  std::vector<std::pair<int, std::uint32_t>> entries;              // by index
  std::vector<Patch> patches;

  std::uint32_t Entry(int segment, std::uint32_t offset) {
    const auto [it, added] = entryOf.try_emplace({segment, offset}, entries.size());
    if (added) entries.emplace_back(segment, offset);
    return it->second;
  }
};

// "section+offset (function)" for the messages.
std::string Where(const Image& image, std::size_t section, std::uint32_t address) {
  std::string function;
  std::uint32_t best = 0;
  for (const Symbol& s : image.symbols)
    if (s.section == section && s.type == kFunction && s.value <= address && s.value >= best) {
      best = s.value;
      function = s.name;
    }
  char text[32];
  std::snprintf(text, sizeof text, "+0x%X", address);
  return image.sections[section].name + text + (function.empty() ? "" : " (in " + function + ")");
}

// A near call or jump whose displacement field starts at file position `at`.
bool IsNearBranch(const Image& image, std::uint32_t at, int width) {
  const std::uint8_t op = image.bytes.at(at - 1), before = image.bytes.at(at - 2);
  if (width == 4) return before == 0x66 && (op == 0xE8 || op == 0xE9);
  return (op == 0xE9 && before != 0x66) || (before == 0x0F && (op & 0xF0) == 0x80);
}

Plan Analyse(const Image& image) {
  Plan plan;
  std::map<std::pair<int, std::uint32_t>, bool> starts;
  for (const Symbol& s : image.symbols)
    if (s.type == kFunction && s.section < image.sections.size() &&
        image.sections[s.section].segment >= 0)
      starts[{image.sections[s.section].segment, s.value}] = true;
  for (const Section& s : image.sections)
    if (s.segment >= 0 && s.size > 0x10000)
      plan.refusals.push_back("code segment " + std::to_string(s.segment) + " holds " +
                              std::to_string(s.size) + " bytes, over 64 KiB");
  for (const Section& rel : image.sections) {
    if (rel.type != kRel || static_cast<int>(rel.link) != image.symbolSection) continue;
    const Section& from = image.sections.at(rel.info);
    if ((from.flags & kAlloc) == 0) continue;
    for (std::uint32_t r = rel.offset; r < rel.offset + rel.size; r += 8) {
      const std::uint32_t address = image.Read(r, 4), info = image.Read(r + 4, 4);
      const std::uint32_t type = info & 0xFF;
      const Symbol& symbol = image.symbols.at(info >> 8);
      if (symbol.section == 0 || symbol.section >= image.sections.size() ||
          symbol.section == kAbsolute)
        continue;
      const int to = image.sections[symbol.section].segment;
      if (to < 0) continue;  // a reference to data
      const std::string where = Where(image, rel.info, address);
      const std::uint32_t at = image.At(from, address);
      const int width = type == kR32 || type == kPc32 ? 4 : 2;
      if (type == kPc32 || type == kPc16) {
        if (from.segment < 0) {
          plan.refusals.push_back(where + ": a PC-relative reference from data to code");
          continue;
        }
        if (from.segment == to) continue;
        if (!IsNearBranch(image, at, width)) {
          plan.refusals.push_back(where + ": a PC-relative reference into code segment " +
                                  std::to_string(to) + " by no near call or jump");
          continue;
        }
        std::uint32_t target = address + width + image.Read(at, width);
        if (width == 2) target &= 0xFFFF;
        plan.patches.push_back({at, width, true, address + width, plan.Entry(to, target)});
      } else if (type == kR32 || type == kR16) {
        const std::uint32_t target = image.Read(at, width);
        if (starts.count({to, target}) != 0) {
          plan.patches.push_back({at, width, false, 0, plan.Entry(to, target)});
        } else if (from.segment != to) {
          plan.refusals.push_back(
              where + ": an absolute reference to " + Where(image, symbol.section, target) +
              ", which is no function's start, from " +
              (from.segment < 0 ? std::string("data")
                                : "code segment " + std::to_string(from.segment)));
        }
      } else {
        plan.refusals.push_back(where + ": a reference to code of relocation type " +
                                std::to_string(type));
      }
    }
  }
  return plan;
}

int Report(const Plan& plan) {
  for (const std::string& r : plan.refusals)
    std::fprintf(stderr, "far_link: refused: %s\n", r.c_str());
  return plan.refusals.empty() ? 0 : 1;
}

// Writes the entries, the copies of the dispatcher area and the table of targets; false with a
// message when the image has no room laid out for them.
bool Apply(Image& image, const Plan& plan) {
  const auto entryCode = image.Value("far_entry_code"), areaEnd = image.Value("far_area_end");
  const auto table = image.Value("far_entries"), tableEnd = image.Value("far_entries_end");
  const auto dispatcher = image.Value("far_dispatch");
  const Section* code0 = nullptr;
  const Section* data = nullptr;
  for (const Section& s : image.sections) {
    if (s.segment == 0) code0 = &s;
    if (s.name == ".data") data = &s;
  }
  if (!entryCode || !areaEnd || !table || !tableEnd || dispatcher != 0u || !code0 || !data) {
    std::fprintf(stderr, "far_link: the image is not laid out by mz_far.ld\n");
    return false;
  }
  const std::size_t n = plan.entries.size();
  if (*areaEnd - *entryCode != n * kEntryBytes || *tableEnd - *table != n * 4) {
    std::fprintf(stderr, "far_link: room for %u entries, %zu needed\n",
                 (*areaEnd - *entryCode) / kEntryBytes, n);
    return false;
  }
  for (const Patch& p : plan.patches) {
    const std::uint32_t entry = *entryCode + p.entry * kEntryBytes;
    image.Write(p.at, p.width, p.relative ? entry - p.next : entry);
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t at = image.At(*code0, *entryCode + i * kEntryBytes);
    image.bytes.at(at) = 0x68;
    image.Write(at + 1, 2, i);
    image.bytes.at(at + 3) = 0xE9;
    image.Write(at + 4, 2, *dispatcher - (*entryCode + (i + 1) * kEntryBytes));
    const auto [segment, offset] = plan.entries[i];
    std::uint32_t paragraph = 0;
    if (segment != 0) {
      const auto p = image.Value("far_segment_" + std::to_string(segment));
      if (!p) {
        std::fprintf(stderr, "far_link: no paragraph for code segment %d\n", segment);
        return false;
      }
      paragraph = *p;
    }
    image.Write(image.At(*data, *table + i * 4), 2, offset);
    image.Write(image.At(*data, *table + i * 4 + 2), 2, paragraph);
  }
  for (const Section& s : image.sections)
    if (s.segment > 0)
      for (std::uint32_t a = 0; a < *areaEnd; ++a)
        image.bytes.at(image.At(s, a)) = image.bytes.at(image.At(*code0, a));
  return true;
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool RunLinker(const std::vector<std::string>& command, std::size_t entries) {
  std::string line =
      Quoted(command[0]) + " --defsym=FAR_ENTRY_COUNT=" + std::to_string(entries) + " -q";
  for (std::size_t i = 1; i < command.size(); ++i) line += " " + Quoted(command[i]);
  return std::system(line.c_str()) == 0;
}

int Fail(const std::string& output) {
  std::remove(output.c_str());
  return 1;
}

int Link(const std::vector<std::string>& command) {
  std::string output;
  for (std::size_t i = 0; i + 1 < command.size(); ++i)
    if (command[i] == "-o") output = command[i + 1];
  if (output.empty()) {
    std::fprintf(stderr, "far_link: no output (-o) in the link command\n");
    return 1;
  }
  Image first;
  if (!RunLinker(command, 0)) return Fail(output);
  if (!Load(output, first)) {
    std::fprintf(stderr, "far_link: %s is no ELF image with symbols\n", output.c_str());
    return Fail(output);
  }
  const Plan learnt = Analyse(first);
  if (Report(learnt) != 0) return Fail(output);
  Image image;
  if (!RunLinker(command, learnt.entries.size()) || !Load(output, image)) return Fail(output);
  const Plan plan = Analyse(image);
  if (Report(plan) != 0 || !Apply(image, plan)) return Fail(output);
  std::ofstream(output, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(image.bytes.data()),
             static_cast<std::streamsize>(image.bytes.size()));
  std::ostringstream sizes;
  for (const Section& s : image.sections)
    if (s.segment >= 0) sizes << ", code segment " << s.segment << ": " << s.size << " bytes";
  std::printf("far_link: %s: %zu entries%s\n", output.c_str(), plan.entries.size(),
              sizes.str().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "link") return Link({args.begin() + 1, args.end()});
  if (args.size() == 2 && args[0] == "check") {
    Image image;
    if (!Load(args[1], image)) {
      std::fprintf(stderr, "far_link: %s is no ELF image with symbols\n", args[1].c_str());
      return 1;
    }
    return Report(Analyse(image));
  }
  std::fprintf(stderr, "usage: far_link link LD ARGS... | far_link check ELF\n");
  return 2;
}
