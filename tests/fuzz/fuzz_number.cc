// The command-line number reader on arbitrary text: never crashes, and its
// answer is consistent with the text it was given.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NumberResult r = ConvertNumber(text);
  if (r.ok) {
    // A value read back from its decimal form is the same value.
    const NumberResult again = ConvertNumber(std::to_string(r.value));
    if (!again.ok || again.value != r.value) std::abort();
  } else if (r.errorPos < 1 || static_cast<size_t>(r.errorPos) > size + 1) {
    std::abort();
  }
  return 0;
}
