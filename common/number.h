// Reading the numbers of a command line: a signed 32-bit value, or the place
// where the text stopped making sense.
#pragma once

#include <cstdint>
#include <string_view>

struct NumberResult {
  bool ok = false;
  int32_t value = 0;
  // 1-based position of the first character that cannot be taken; the length
  // plus 1 when the text ends too early. Meaningful only when !ok.
  int errorPos = 0;
};

// Leading blanks are skipped, then an optional "+" or "-", then decimal digits
// or "$" and hexadecimal digits. The text must end right after the digits.
NumberResult ConvertNumber(std::string_view text);
