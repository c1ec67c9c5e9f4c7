// The perpetual calendar's date line. Any text checked on its own, and typed
// keys read by the date entry until it takes a date: a taken line gives a real
// date from 1000-01-01 to 3999-11-30; a refused one gets a beep and exactly
// its one message, then the prompt again; the entry reads no key past the
// line it takes, and its echo never leaves the working window.
//
// Input: one byte (bit 0: the dialogue's screen, else the text stream before
// it), then the keys (see fuzz::TypedKeys).
#include <cstdint>
#include <string>
#include <vector>

#include "common/short_string.h"
#include "dialogue_model.h"
#include "fuzz_support.h"
#include "own_calendar.h"
#include "perpetual/dialogue.h"
#include "tests/support/fake_console.h"

namespace {

using fuzz::Require;
using fuzz::RequireEqual;

constexpr size_t kLineChars = 79;

bool SameDate(const CalendarDate& a, const CalendarDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// One line checked on its own, against the rules of its messages.
void CheckLine(std::string_view line) {
  const vuosiko::DateCheck got = vuosiko::CheckDate(line);
  CalendarDate wanted{};
  RequireEqual(got.message, fuzz::DateLineMessage(line, wanted), "the message for a date line");
  if (!got.message.empty()) return;
  const CalendarDate& d = got.date;
  Require(SameDate(d, wanted), "a date line gives the date it holds", line);
  Require(d.year >= 1000 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
              d.day <= fuzz::MonthLength(d.month, d.year) && (d.year < 3999 || d.month <= 11),
          "a taken date is a real date from 1000-01-01 to 3999-11-30", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool onScreen = data[0] & 1;
  const std::string_view typed = fuzz::AsText(data + 1, size - 1);
  CheckLine(typed);

  std::vector<int> keys = fuzz::TypedKeys(typed);
  for (const int k : fuzz::DialogueEnding()) keys.push_back(k);

  // The lines as the line editor makes them, up to the first date.
  std::string stream;
  size_t used = 0;
  int refused = 0;
  CalendarDate date{};
  for (;;) {
    const fuzz::EditedLine line = fuzz::EditLine(keys, used);
    Require(line.complete, "the ending keys hold a date");
    used += line.keysUsed;
    const std::string text = ShortString(line.text, kLineChars);
    CheckLine(text);
    const std::string message = fuzz::DateLineMessage(text, date);
    stream += std::string(fuzz::kDatePrompt) + "\r\n";
    if (message.empty()) break;
    stream += "\a" + message + "\r\n";
    ++refused;
  }

  FakeConsole fake(0, CalendarDate{1987, 12, 24});
  fake.TypeAhead(keys, 0);
  Console& con = fake.con;
  if (onScreen) {
    con.Enter(false);
    con.SetColour(14);
    con.SetWindow(1, 6, 80, 24);
  }
  CalendarDate got{};
  try {
    got = vuosiko::ReadDate(con);
  } catch (const KeyScriptEnded&) {
    fuzz::Finding("the date entry takes the date the keys end with");
  }
  Require(SameDate(got, date), "the date entry gives the first date typed");
  Require(fake.keys.KeysLeft() == keys.size() - used, "the date entry reads no key past its date");
  if (!onScreen) {
    RequireEqual(fake.terminal.stream, stream, "the date entry's prompts and messages");
    return 0;
  }
  con.Present();
  Require(fake.terminal.bells == refused, "one beep for each refused line");
  const TextScreen& s = con.screen;
  Require(s.cursorX >= 1 && s.cursorX <= 80 && s.cursorY >= 6 && s.cursorY <= 24, "the cursor stays in the window");
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x <= 80; ++x) Require(CellAt(s, x, y) == Cell{}, "nothing is written above the window");
  for (int x = 1; x <= 80; ++x) Require(CellAt(s, x, 25) == Cell{}, "nothing is written below the window");
  return 0;
}
