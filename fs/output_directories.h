// The directories that an extraction writes into. Below the destination every directory is
// opened relative to its parent and never through a symbolic link, and is held open while the
// files of the current path are made in it; so a directory swapped for a link while the run goes
// on cannot carry a file outside. The destination itself is the user's choice and may be a link.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

// An open directory of the host. `handle` is what files are made relative to (kNoDirectory on a
// host that works by path alone); `device` and `index` tell it apart from any other directory
// where the host can say so.
constexpr std::intptr_t kNoDirectory = -1;
struct HostDirectory {
  std::intptr_t handle = kNoDirectory;
  std::uint64_t device = 0;
  std::uint64_t index = 0;
};

// Where an output file goes: an open directory and its path in system form (empty, a drive such
// as "A:", or ending in '\'), which is what a path-based host and the messages use.
struct OutputPlace {
  HostDirectory directory;
  std::string path;
};

enum class OutputDirectories {
  kMade,          // every directory stands now, the last one made here
  kExisted,       // every directory stood already
  kLinkInTheWay,  // one of them is a symbolic link, or was swapped for one (nothing below it
                  // was touched)
  kCannotMake,    // one of them could not be made or opened (a file stands there, no permission)
};

// Opens the directories of `below` (a relative path in system form whose components are
// separated by '\'; a final '\' is allowed) inside `destination`, one component at a time,
// making those that are missing; on success `place` is the last of them. The directories along
// the current path stay open for the next call, which opens only what differs, after making sure
// that the path still leads to the directories it holds.
OutputDirectories EnterOutputDirectories(std::string_view destination, std::string_view below,
                                         OutputPlace& place);

// The directory of a file that the user named (links followed), for a file made there alone;
// false when it cannot be opened. Closed with CloseOutputPlace.
bool OpenOutputPlace(std::string_view directory, OutputPlace& place);
void CloseOutputPlace(OutputPlace& place);

}  // namespace zelt
