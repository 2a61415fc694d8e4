#include "packer/show_comment.h"

#include <string>

#include "archive/entry_walk.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "console/key_wait.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "select/command_settings.h"

namespace zelt {

void ShowComment(File& archive) {
  std::uint16_t length = 0;
  std::string tag;
  std::uint8_t valueLength;
  while (NextField(archive, tag, valueLength)) {
    if (tag == kTagSize && valueLength == 2) {
      length = ReadU16(archive);
    } else if (tag == kTagComp && valueLength != 0) {
      return;  // a compressed comment is not defined: nothing is shown or saved
    } else {
      SkipBytes(archive, valueLength);
    }
  }
  if (length == 0) return;
  std::string text(length, '\0');
  text.resize(ReadBytes(archive, text.data(), length));

  if (settings.commentFile == kNoCommentFile) {
    WriteLine();
    WriteLine(text.substr(0, text.find('\0')));
    WaitForKeyOrTicks(182);
  } else if (!settings.commentFile.empty()) {
    File out;
    AssignCreated(out, settings.commentFile);
    CreateFile(out);
    if (IoResult() != 0) return;
    const std::string utf8 = Cp852ToUtf8(text);
    WriteBytes(out, utf8.data(), utf8.size());
    CloseFile(out);
    IoResult();
  }
}

}  // namespace zelt
