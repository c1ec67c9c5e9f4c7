// The decimal reader of the calendar on arbitrary text: never crashes, a
// refused text leaves the value 0, an accepted one has a digit and a finite value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 255) return 0;  // texts are short strings
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  double value = -1;
  bool ok = false;
  cal::ParseDecimal(text, value, ok);
  if (!ok && value != 0) std::abort();
  if (ok && (!std::isfinite(value) || text.find_first_of("0123456789") == std::string_view::npos)) std::abort();
  return 0;
}
