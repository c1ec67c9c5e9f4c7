#include "common/number.h"

namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

NumberResult Fail(size_t index) { return {false, 0, static_cast<int>(index) + 1}; }

}  // namespace

NumberResult ConvertNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) return Fail(text.size());
  // Magnitudes are gathered as positive numbers up to 2^31, the largest that a
  // negative value may have; a digit that pushes past the limit is where it fails.
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  int64_t magnitude = 0;
  const size_t first = i;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) return Fail(i);
    magnitude = magnitude * base + d;
    if (magnitude > limit) return Fail(i);
  }
  if (i == first) return Fail(i);
  return {true, static_cast<int32_t>(negative ? -magnitude : magnitude), 0};
}
