// The bytes of an entry's body, read straight from the archive, for the fuzz targets to compare
// an entry with its copy.
#pragma once
#include <string>

#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "fuzz/fuzz_check.h"

namespace zelt::fuzz {

inline std::string Body(ByteSource& source, const Entry& entry) {
  std::string body(entry.bodyLength, '\0');
  source.Seek(entry.bodyOffset);
  Check(source.Read(body.data(), body.size()) == body.size());
  return body;
}

}  // namespace zelt::fuzz
