#include "fuzz_support.h"

#include "platform/keyboard.h"

namespace fuzz {

std::vector<int> TypedKeys(std::string_view in) {
  std::vector<int> keys;
  for (size_t i = 0; i < in.size(); ++i) {
    const auto b = static_cast<uint8_t>(in[i]);
    if (b != 0) {
      keys.push_back(b);
    } else if (i + 1 < in.size()) {
      const auto next = static_cast<uint8_t>(in[++i]);
      keys.push_back(next == 0 ? 0 : kKeySpecial + next);
    }
  }
  return keys;
}

std::string Visible(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 32 && b < 127 && b != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

void Finding(std::string_view what, std::string_view got, std::string_view wanted) {
  std::fprintf(stderr, "\nFINDING: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!got.empty() || !wanted.empty()) {
    std::fprintf(stderr, "  got:    \"%s\"\n", Visible(got).c_str());
    std::fprintf(stderr, "  wanted: \"%s\"\n", Visible(wanted).c_str());
  }
  std::abort();
}

}  // namespace fuzz
