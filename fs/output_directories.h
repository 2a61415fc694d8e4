// The directories that an extraction makes below its destination. No restored name may pass
// through a symbolic link there: each directory below the destination is checked as it is
// entered or made. The destination itself is the user's choice and may be a link.
#pragma once
#include <string_view>

namespace zelt {

enum class OutputDirectories {
  kMade,          // every directory stands now, the last one made here
  kExisted,       // every directory stood already
  kLinkInTheWay,  // one of them is a symbolic link (nothing below it was touched)
  kCannotMake,    // one of them could not be made (a file stands there, no permission)
};

// Makes the directories of `below` (a relative path in system form whose components are
// separated by '\'; a final '\' is allowed) inside `destination` (empty, a drive such as "A:", or a
// directory ending in '\'), one component at a time.
OutputDirectories MakeOutputDirectories(std::string_view destination, std::string_view below);

}  // namespace zelt
