#include "platform/linux/terminal_type.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

constexpr int kCursorAddress = 10;  // "cup", the eleventh string capability

int ShortAt(std::string_view bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// The directories ncurses looks in, in its order.
std::vector<std::string> TerminfoDirectories() {
  std::vector<std::string> dirs;
  if (const char* dir = std::getenv("TERMINFO"); dir && *dir) dirs.push_back(dir);
  if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(std::string(home) + "/.terminfo");
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
    std::string_view rest = list;
    while (true) {
      const size_t colon = rest.find(':');
      const std::string_view dir = rest.substr(0, colon);
      if (dir.empty())
        dirs.insert(dirs.end(), system.begin(), system.end());
      else
        dirs.emplace_back(dir);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  dirs.insert(dirs.end(), system.begin(), system.end());
  return dirs;
}

// The compiled entry of a terminal type, if one is installed.
std::optional<std::string> ReadTerminfo(const std::string& term) {
  if (term.find('/') != std::string::npos || term == "." || term == "..") return std::nullopt;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : TerminfoDirectories())
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
      std::ifstream in(dir + "/" + sub + "/" + term, std::ios::binary);
      if (in) return std::string(std::istreambuf_iterator<char>(in), {});
    }
  return std::nullopt;
}

}  // namespace

bool TerminfoPlacesCursor(std::string_view entry) {
  constexpr size_t kHeader = 12;
  if (entry.size() < kHeader) return false;
  const int magic = ShortAt(entry, 0);
  if (magic != 0432 && magic != 01036) return false;
  const int names = ShortAt(entry, 2), bools = ShortAt(entry, 4), numbers = ShortAt(entry, 6),
            strings = ShortAt(entry, 8);
  if (names < 0 || bools < 0 || numbers < 0 || strings <= kCursorAddress) return false;
  size_t at = kHeader + static_cast<size_t>(names) + static_cast<size_t>(bools);
  at += at % 2;  // the numbers start on an even byte
  at += static_cast<size_t>(numbers) * (magic == 01036 ? 4 : 2);
  at += 2 * kCursorAddress;
  return at + 2 <= entry.size() && ShortAt(entry, at) >= 0;
}

std::string WhyNoFullScreen(const char* term) {
  if (!term || !*term) return "TERM is not set: no terminal type to draw the screen for";
  if (std::strcmp(term, "dumb") == 0) return "TERM is dumb: this terminal cannot place the cursor";
  const std::optional<std::string> entry = ReadTerminfo(term);
  if (entry && !TerminfoPlacesCursor(*entry))
    return std::string("TERM is ") + term + ": this terminal cannot place the cursor";
  return {};
}

bool HasTerminfoEntry(const char* term) { return term && *term && ReadTerminfo(term).has_value(); }
