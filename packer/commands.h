// The archive commands the driver dispatches to.
#pragma once

namespace zelt {

void AddCommand();
void DeleteCommand();
void ExtractCommand(char mode);  // 'E' drops stored paths, 'X' recreates them
void ListCommand();

}  // namespace zelt
