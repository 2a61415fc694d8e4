// The one settings record of a run, filled from the command line and read by every command.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zelt {

// `commentFile` when no /z was given: the one-character text made of the code 0.
inline const std::string kNoCommentFile(1, '\0');

struct CommandSettings {
  std::string method;  // MethodDescriptor written for every packed block
  std::uint16_t blockSize = 16384;
  bool processAll = false;                   // /a
  std::string commentFile = kNoCommentFile;  // /z
  std::string stubFile;                      // /s
  bool inPlace = false;                      // /n
  bool noLongNames = false;                  // /l
  std::string selection;                     // SelectionList: words, each followed by one blank
  std::vector<std::uint8_t> plainBuffer;     // kMaxCodecBlock bytes
  std::vector<std::uint8_t> packedBuffer;    // kMaxCodecBlock + kEncoderSlack bytes
  std::string archiveName;
  std::string archivePath;
  // The file that archiveName refers to: the name itself, or the final target of a symbolic
  // link, which the writing commands replace so that the link stays.
  std::string archiveFile;
  std::string tempPath;  // the add and delete commands' temporary archive
  int fileErrors = 0;    // files the run could not handle; the run then ends with code 1
};

extern CommandSettings settings;

// Gives the record its start values (the default LZ method, level 0, 16 kB blocks).
void ResetSettings();

}  // namespace zelt
