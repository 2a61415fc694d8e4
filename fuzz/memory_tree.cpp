/*
 * Simulates a disk as a map of full names and offers it to the restore code as a table of
 * callbacks. EnterDirectories makes the directories and fills in an OutputPlace, StartFile opens a
 * sink there, and the file then ends in CommitFile, after CompleteFile has filled it, or in
 * DiscardFile. The callbacks share the MemoryTree passed as context, whose writing and temporary
 * fields carry the open file from one call to the next. Names are resolved by Walk, which follows
 * links and climbs without regard to any destination.
 */
#include "fuzz/memory_tree.h"

#include "fuzz/fuzz_check.h"

namespace zelt::fuzz {
namespace {

constexpr std::string_view kTemporaryMark = ".zelt-tmp";
constexpr int kMostLinks = 8;  // links followed in one name, as a host stops at a loop

// The root is its own parent, so climbing stops there: "a\b" gives "a", and both "a" and "" give
// "".
std::string Parent(const std::string& name) {
  const std::size_t last = name.rfind('\\');
  return last == std::string::npos ? std::string() : name.substr(0, last);
}

std::string Child(const std::string& parent, std::string_view component) {
  return parent.empty() ? std::string(component) : parent + '\\' + std::string(component);
}

const MemoryNode* Find(const MemoryTree& tree, const std::string& name) {
  const auto found = tree.nodes.find(name);
  return found == tree.nodes.end() ? nullptr : &found->second;
}

bool IsDirectory(const MemoryTree& tree, const std::string& name) {
  const MemoryNode* node = Find(tree, name);
  return name.empty() || (node != nullptr && node->kind == MemoryNode::Kind::kDirectory);
}

MemoryNode Node(MemoryNode::Kind kind) {
  MemoryNode node;
  node.kind = kind;
  return node;
}

// Walks `path` from `at`; `links` counts the links followed so far.
std::string Walk(const MemoryTree& tree, std::string at, std::string_view path, bool followLast,
                 int& links) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) at.clear();
  std::size_t start = 0;
  // A path ending in a separator gets one more, empty, component. The name before it is then not
  // the last, so a link there is followed even without followLast.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(start, end - start);
    const bool last = end == path.size();
    start = end + 1;
    // "C:" or "C:name" starts again at the root.
    const std::size_t drive = component.find(':');
    if (drive != std::string_view::npos) {
      at.clear();
      component.remove_prefix(drive + 1);
    }
    if (component == "..") {
      at = Parent(at);
    } else if (!component.empty() && component != ".") {
      at = Child(at, component);
      const MemoryNode* node = Find(tree, at);
      if (node != nullptr && node->kind == MemoryNode::Kind::kLink && (!last || followLast) &&
          ++links <= kMostLinks)
        at = Walk(tree, Parent(at), node->target, true, links);
    }
  }
  return at;
}

std::string PlaceName(const MemoryTree& tree, const OutputPlace& place, std::string_view name) {
  return Resolve(tree, place.path + std::string(name), false);
}

OutputDirectories EnterDirectories(void* context, std::string_view destination,
                                   std::string_view below, OutputPlace& place) {
  MemoryTree& tree = *static_cast<MemoryTree*>(context);
  // The destination is the user's: made by path, links in it followed.
  const std::string top = Resolve(tree, destination, true);
  if (!IsDirectory(tree, top)) {
    // Something other than a directory stands here, such as a file or a link that leads nowhere.
    if (Find(tree, top) != nullptr || tree.failing.count(top) != 0)
      return OutputDirectories::kCannotMake;
    AddDirectory(tree, top);
  }
  // Kept as spelled, not resolved, because PlaceName appends to it and resolves the whole; the
  // destination must therefore end in a separator, as in "dest\".
  place.path = std::string(destination);
  std::string at = top;
  bool madeLast = false;
  std::size_t start = 0;
  while (start < below.size()) {
    std::size_t end = below.find('\\', start);
    if (end == std::string_view::npos) end = below.size();
    const std::string_view component = below.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    int links = 0;
    // The last link is not followed, so it comes back as a link node and is refused below instead
    // of being passed through.
    at = Walk(tree, at, component, false, links);
    const MemoryNode* node = Find(tree, at);
    if (node == nullptr) {
      if (tree.failing.count(at) != 0 || !IsDirectory(tree, Parent(at)))
        return OutputDirectories::kCannotMake;
      tree.nodes[at] = Node(MemoryNode::Kind::kDirectory);
      madeLast = true;
    } else if (node->kind == MemoryNode::Kind::kLink) {
      return OutputDirectories::kLinkInTheWay;
    } else if (node->kind == MemoryNode::Kind::kFile) {
      return OutputDirectories::kCannotMake;
    } else {
      // The result tells of the last component alone, so an existing directory clears what an
      // earlier one set.
      madeLast = false;
    }
    place.path += std::string(component) + '\\';
  }
  return madeLast ? OutputDirectories::kMade : OutputDirectories::kExisted;
}

OutputStart StartFile(void* context, const OutputPlace& place, std::string_view name, KeepRule keep,
                      ByteSink*& sink) {
  MemoryTree& tree = *static_cast<MemoryTree*>(context);
  Check(tree.writing.empty());  // one file at a time, each committed or discarded
  const std::string full = PlaceName(tree, place, name);
  if (tree.failing.count(full) != 0 || !IsDirectory(tree, Parent(full)))
    return OutputStart::kFailed;
  const MemoryNode* standing = Find(tree, full);
  tree.temporary = standing != nullptr;
  if (standing != nullptr) {
    if (standing->kind == MemoryNode::Kind::kDirectory) return OutputStart::kFailed;
    if (standing->kind == MemoryNode::Kind::kFile) {
      // Zero turns this rule off, and an equal time counts as current. The comparison is signed: a
      // standing time of 0x80000000 is negative, so it is older than 1.
      if (keep.notOlderThan != 0 && static_cast<std::int32_t>(standing->dosTime) >=
                                        static_cast<std::int32_t>(keep.notOlderThan))
        return OutputStart::kCurrent;
      if (keep.readOnly && standing->readOnly) return OutputStart::kReadOnly;
    }
  }
  // Whatever stands at the target, a link included, stays untouched until CommitFile replaces it.
  if (tree.temporary) {
    // A name beside the target that nothing holds yet, as a host's unique-name call gives.
    do {
      tree.writing =
          Child(Parent(full), std::string(kTemporaryMark) + std::to_string(++tree.temporariesMade));
    } while (tree.nodes.count(tree.writing) != 0);
    tree.temporaries.insert(tree.writing);
  } else {
    tree.writing = full;
  }
  // The file exists, empty, from here on; its bytes wait in the sink until CompleteFile copies
  // them.
  tree.nodes[tree.writing] = {};
  tree.sink = MemorySink();
  tree.sink.failAtCall = tree.writeFailsAt;
  sink = &tree.sink;
  return OutputStart::kStarted;
}

bool CompleteFile(void* context, std::uint32_t dateTime, std::uint8_t attributes) {
  MemoryTree& tree = *static_cast<MemoryTree*>(context);
  MemoryNode& node = tree.nodes.at(tree.writing);
  node.bytes = tree.sink.bytes;
  node.dosTime = dateTime;
  node.readOnly = (attributes & 1) != 0;
  return true;
}

bool CommitFile(void* context, const OutputPlace& place, std::string_view name) {
  MemoryTree& tree = *static_cast<MemoryTree*>(context);
  const std::string written = tree.writing;
  // Cleared on failure too, since StartFile aborts if a file is still open.
  tree.writing.clear();
  tree.temporaries.erase(written);
  if (!tree.temporary) return true;
  // When replacing fails, the old target stays and the temporary file is still removed below.
  if (!tree.replaceFails) tree.nodes[PlaceName(tree, place, name)] = tree.nodes.at(written);
  tree.nodes.erase(written);
  return !tree.replaceFails;
}

void DiscardFile(void* context) {
  MemoryTree& tree = *static_cast<MemoryTree*>(context);
  // Without a temporary name this removes the target itself, which did not exist before StartFile.
  tree.nodes.erase(tree.writing);
  tree.temporaries.erase(tree.writing);
  tree.writing.clear();
}

}  // namespace

const RestoreDisk kMemoryDisk = {EnterDirectories, StartFile, CompleteFile, CommitFile,
                                 DiscardFile};

std::string Resolve(const MemoryTree& tree, std::string_view path, bool followLast) {
  int links = 0;
  return Walk(tree, "", path, followLast, links);
}

// Overwrites whatever holds the name or a parent's name: adding "dest\sub\x" turns a link at
// "dest\sub" into a directory, so the order of the Add calls matters.
void AddDirectory(MemoryTree& tree, const std::string& name) {
  if (name.empty()) return;
  AddDirectory(tree, Parent(name));
  tree.nodes[name] = Node(MemoryNode::Kind::kDirectory);
}

void AddFile(MemoryTree& tree, const std::string& name, std::string_view bytes,
             std::uint32_t dosTime, bool readOnly) {
  AddDirectory(tree, Parent(name));
  MemoryNode file = Node(MemoryNode::Kind::kFile);
  file.bytes.assign(bytes.begin(), bytes.end());
  file.dosTime = dosTime;
  file.readOnly = readOnly;
  tree.nodes[name] = file;
}

void AddLink(MemoryTree& tree, const std::string& name, const std::string& target) {
  AddDirectory(tree, Parent(name));
  MemoryNode link = Node(MemoryNode::Kind::kLink);
  link.target = target;
  tree.nodes[name] = link;
}

bool TemporaryLeft(const MemoryTree& tree) {
  for (const auto& name : tree.temporaries)
    if (tree.nodes.count(name) != 0) return true;
  return false;
}

}  // namespace zelt::fuzz
