// How the directory search matches the last component of a mask against names on disk.
#pragma once
#include <string_view>

namespace zelt {

// Long-name rules on host (UTF-8) text: '*' any run of characters, dots included; '?' exactly
// one character; a final ".*" may also match a name's end, so "*.*" matches every name.
// Letters compare exactly, as the disk compares them.
bool LongNameMatches(std::string_view maskUtf8, std::string_view nameUtf8);

// A name plain DOS could create: 1 to 8 characters, optionally a dot and 1 to 3 more, none of
// them a blank, a control character or one of "*+,./:;<=>?[\]|. Letters of either case count.
bool IsValidShortName(std::string_view cp852Name);

// The 8.3 rules on code page 852 text: name and extension are matched separately as blank-padded
// fields of 8 and 3 characters; '*' fills the rest of its field with '?', '?' matches any
// character or the padding; a to z compare without case.
bool ShortNameMatches(std::string_view cp852Mask, std::string_view cp852Name);

}  // namespace zelt
