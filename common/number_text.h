// Whole numbers as the programs' texts write them: padded to a width, or cut
// to their last two digits.
#pragma once

#include <string>

// n in decimal, right-aligned with blanks in at least `width` characters.
inline std::string RightAligned(long n, int width) {
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
  return digits;
}

// n >= 0 in decimal, with leading "0" up to `width` characters.
inline std::string ZeroPad(long n, int width) {
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return digits;
}

// The last two digits of n >= 0, tens then units: 7 as "07", 123 as "23".
inline std::string TwoDigits(long n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}
