#include "select/selection_list.h"

#include "fs/command_tail.h"

namespace zelt {

void NextToken(std::string_view list, std::size_t& position, std::string& token) {
  if (position >= list.size()) {
    token.clear();
    position = list.size();
    return;
  }
  std::size_t blank = list.find(' ', position);
  // Every token carries its blank; a list that lacks the last one still ends the scan.
  if (blank == std::string_view::npos) blank = list.size();
  token = WordText(std::string(list.substr(position, blank - position)));
  position = blank < list.size() ? blank + 1 : list.size();
}

}  // namespace zelt
