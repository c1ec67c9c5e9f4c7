// The perpetual calendar on fakes: virtual time, scripted keys and the
// in-memory screen, with helpers to read the screen back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "perpetual/dialogue.h"
#include "platform/console.h"
#include "platform/fakes.h"
#include "tests/platform/screen_text.h"

namespace vuosiko::testing {

inline constexpr int64_t kMicrosPerSecond = 1'000'000;

// Virtual time of a time of day, days after the fake clock's date.
inline int64_t At(int hour, int minute, int second, int hundredths = 0, int days = 0) {
  return ((int64_t{days} * 24 + hour) * 3600 + minute * 60 + second) * kMicrosPerSecond +
         int64_t{hundredths} * 10'000;
}

// UTF-8 text (as written in the tests) in code page 437, the programs' own character set.
inline std::string Cp437(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t ch = b;
    size_t len = 1;
    if (b >= 0xF0) {
      ch = b & 0x07, len = 4;
    } else if (b >= 0xE0) {
      ch = b & 0x0F, len = 3;
    } else if (b >= 0xC0) {
      ch = b & 0x1F, len = 2;
    }
    for (size_t k = 1; k < len; ++k) ch = (ch << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    out += static_cast<char>(UnicodeToCp437(ch));
  }
  return out;
}

// A console on fakes with the clock at `start` on `date`.
struct FakeVuosiko {
  explicit FakeVuosiko(int64_t start = At(14, 30, 0), CalendarDate date = {1987, 12, 24})
      : clock(start, date) {}

  // Runs the program as its entry point would; the exit code.
  int Run(const std::vector<std::string>& args = {}) { return RunVuosiko(con, args); }

  // A console whose screen is taken over and set up as the dialogue has it:
  // yellow on black, the working window below the title.
  void EnterWorkingWindow() {
    con.Enter(false);
    con.SetColour(14, 0);
    con.SetWindow(1, 6, 80, 24);
  }

  FakeClock clock;
  FakeKeyboard keys{clock};
  RecordingSpeaker speaker{clock};
  FakeTerminal terminal;
  Console con{terminal, keys, clock, speaker};
};

}  // namespace vuosiko::testing
