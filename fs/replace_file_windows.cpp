#include "fs/replace_file.h"

#include "fs/platform.h"
#include "fs/windows_api.h"

namespace zelt {

// One move that replaces the target and returns only once the move is on the disk. Windows keeps
// no permission bits to carry over; the new file keeps the attributes it was written with.
bool ReplaceFile(std::string_view tempPath, std::string_view target, bool, bool) {
  CheckBreak();
  return MoveFileExW(WidePath(tempPath).c_str(), WidePath(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

PlaceResult PlaceNewFile(std::string_view tempPath, std::string_view target, bool) {
  CheckBreak();
  if (MoveFileExW(WidePath(tempPath).c_str(), WidePath(target).c_str(), MOVEFILE_WRITE_THROUGH))
    return PlaceResult::kPlaced;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? PlaceResult::kTargetExists
                                                                     : PlaceResult::kFailed;
}

}  // namespace zelt
