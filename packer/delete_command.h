// Command d: deletes a whole archive or the selected entries of one.
#pragma once

namespace zelt {

void DeleteCommand();

}  // namespace zelt
