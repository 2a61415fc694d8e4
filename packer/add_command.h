// Command a: creates an archive or updates one.
#pragma once

namespace zelt {

void AddCommand();

}  // namespace zelt
