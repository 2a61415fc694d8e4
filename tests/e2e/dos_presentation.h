// The POSIX packer's text as ZELT.EXE shows it on DOS: the program's name in capitals, '\' in
// paths and '/' before options.
#pragma once
#include <regex>
#include <string>

namespace zelt::e2e {

inline std::string DosPresentation(std::string text) {
  text = std::regex_replace(text, std::regex("zelt komenda"), "ZELT komenda");
  text = std::regex_replace(text, std::regex("([^ ])/"), "$1\\");
  return std::regex_replace(text, std::regex("([ ([])-([a-z])"), "$1/$2");
}

}  // namespace zelt::e2e
