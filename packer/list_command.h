// Command l (and v): the table of an archive's entries.
#pragma once

namespace zelt {

void ListCommand();

}  // namespace zelt
