// Whole numbers as the calendar's texts write them.
#pragma once

#include <string>

namespace vuosiko {

// n in decimal, right-aligned with blanks in at least `width` characters.
inline std::string RightAligned(long n, int width) {
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
  return digits;
}

// 0 to 99 as exactly two digits: tens, then units.
inline std::string TwoDigits(long n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace vuosiko
