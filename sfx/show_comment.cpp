#include "sfx/show_comment.h"

#include <string>

#include "archive/layout.h"
#include "archive/record_stream.h"
#include "console/key_wait.h"
#include "console/output.h"

namespace zelt::sfx {

namespace {
// 182 ticks of 1/18.2 s: about ten seconds.
constexpr std::uint32_t kCommentWaitTicks = 182;
}  // namespace

void ShowComment(File& archive, std::int64_t bodyEnd) {
  std::uint16_t length = 0;
  std::string tag;
  for (;;) {
    if (FilePosition(archive) >= bodyEnd) return;
    tag.clear();
    ReadCountedString(archive, tag);
    if (tag.empty()) break;
    std::uint8_t valueLength = 0;
    ReadBytes(archive, &valueLength, 1);
    if (tag == kTagSize && valueLength == 2) {
      length = ReadU16(archive);
    } else if (tag == kTagComp && valueLength != 0) {
      return;  // no compressed comment is defined: nothing is shown
    } else {
      SkipBytes(archive, valueLength);
    }
  }
  if (length == 0 || FilePosition(archive) + length > bodyEnd) return;
  std::string text(length, '\0');
  text.resize(ReadBytes(archive, text.data(), length));
  IoResult();
  WriteLine();
  WriteLine(text.substr(0, text.find('\0')));
  WaitForKeyOrTicks(kCommentWaitTicks);
}

}  // namespace zelt::sfx
