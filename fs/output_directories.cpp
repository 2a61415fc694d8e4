#include "fs/output_directories.h"

#include <vector>

#include "fs/file.h"
#include "fs/long_names.h"
#include "fs/output_directories_host.h"
#include "fs/platform.h"

namespace zelt {
namespace {

// The open destination and the directories below it along the path of the last call. The files
// of one directory come one after another in an archive, so most calls open nothing.
struct OpenComponent {
  std::string name;
  HostDirectory directory;
};
bool destinationOpen = false;
std::string destinationPath;
HostDirectory destination;
std::vector<OpenComponent> chain;

void CloseChainFrom(std::size_t keep) {
  while (chain.size() > keep) {
    HostCloseDirectory(chain.back().directory);
    chain.pop_back();
  }
}

// The components of `below`, "" and "." passed over.
std::vector<std::string_view> Components(std::string_view below) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < below.size()) {
    std::size_t end = below.find('\\', start);
    if (end == std::string_view::npos) end = below.size();
    const std::string_view part = below.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// The first `count` components joined by '\'.
std::string Joined(const std::vector<std::string_view>& parts, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) path += '\\';
    path += parts[i];
  }
  return path;
}

bool OpenDestination(std::string_view path) {
  if (destinationOpen && destinationPath == path) return true;
  CloseChainFrom(0);
  if (destinationOpen) HostCloseDirectory(destination);
  destinationOpen = false;
  // The destination as the user named it is made by path: links in it are the user's.
  MakeDirectories(path);
  IoResult();
  if (!HostOpenDirectory(path, destination)) return false;
  destinationOpen = true;
  destinationPath = std::string(path);
  return true;
}

}  // namespace

OutputDirectories EnterOutputDirectories(std::string_view destinationName, std::string_view below,
                                         OutputPlace& place) {
  CheckBreak();
  if (!OpenDestination(destinationName)) return OutputDirectories::kCannotMake;
  const std::vector<std::string_view> parts = Components(below);
  std::size_t kept = 0;
  while (kept < chain.size() && kept < parts.size() && chain[kept].name == parts[kept]) ++kept;
  // What stays open must still be where its path says: a directory renamed away, or swapped for
  // a link, is let go and its path walked again, which then meets the link.
  if (kept > 0 && !HostStillLeadsTo(destination, destinationPath, Joined(parts, kept),
                                    chain[kept - 1].directory))
    kept = 0;
  CloseChainFrom(kept);

  place.path = destinationPath;
  for (std::size_t i = 0; i < kept; ++i) place.path += std::string(parts[i]) + '\\';
  bool madeLast = false;
  for (std::size_t i = kept; i < parts.size(); ++i) {
    const HostDirectory& parent = chain.empty() ? destination : chain.back().directory;
    const std::string path = place.path + std::string(parts[i]);
    HostDirectory entered;
    switch (HostEnterDirectory(parent, path, parts[i], entered)) {
      case DirectoryStep::kLink:
        return OutputDirectories::kLinkInTheWay;
      case DirectoryStep::kCannotMake:
        return OutputDirectories::kCannotMake;
      case DirectoryStep::kMade:
        madeLast = true;
        break;
      case DirectoryStep::kExisted:
        madeLast = false;
        break;
    }
    chain.push_back({std::string(parts[i]), entered});
    place.path = path + '\\';
  }
  place.directory = chain.empty() ? destination : chain.back().directory;
  return madeLast ? OutputDirectories::kMade : OutputDirectories::kExisted;
}

bool OpenOutputPlace(std::string_view directory, OutputPlace& place) {
  CheckBreak();
  place.path = std::string(directory);
  return HostOpenDirectory(directory, place.directory);
}

void CloseOutputPlace(OutputPlace& place) { HostCloseDirectory(place.directory); }

}  // namespace zelt
