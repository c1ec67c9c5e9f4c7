// Texts of the programs hold at most 255 characters (79 in the perpetual
// calendar); anything longer is cut, as a fixed-size string would cut it.
#pragma once

#include <string>
#include <string_view>

inline constexpr size_t kShortStringMax = 255;

inline std::string ShortString(std::string_view text, size_t capacity = kShortStringMax) {
  return std::string(text.substr(0, capacity));
}
