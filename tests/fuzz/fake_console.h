// A console on the platform's fakes whose keys are all typed at the start.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/console.h"
#include "platform/fakes.h"

namespace fuzz {

struct FakeConsole {
  explicit FakeConsole(const std::vector<int>& keys, int64_t start = 0) : clock(start, CalendarDate{1987, 12, 24}) {
    for (const int k : keys) keyboard.Press(k, start);
  }
  FakeClock clock;
  FakeKeyboard keyboard{clock};
  RecordingSpeaker speaker{clock};
  FakeTerminal terminal;
  Console con{terminal, keyboard, clock, speaker};
};

}  // namespace fuzz
