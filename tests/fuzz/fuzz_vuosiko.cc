// The perpetual calendar from its command line to its exit, on the fakes:
// parameters get exactly the description or the usage and leave the screen
// alone; without parameters the dialogue runs on the typed keys, one beep for
// each refused line, and ends once no is answered, with the title above the
// working window and the closing line on its row, having read no key past
// that answer.
//
// Input: the parameters (see fuzz::SplitParameters) up to the first newline;
// after it, the keys typed (see fuzz::TypedKeys). The dialogue's own ending
// keys follow them.
#include <cstdint>
#include <string>
#include <vector>

#include "common/short_string.h"
#include "dialogue_model.h"
#include "fuzz_support.h"
#include "perpetual/dialogue.h"
#include "tests/support/fake_console.h"
#include "tests/support/screen_text.h"

namespace {

using fuzz::Require;
using fuzz::RequireEqual;

constexpr size_t kLineChars = 79;
constexpr int64_t kStart = (14 * 3600 + 30 * 60) * int64_t{1'000'000};

struct Run : FakeConsole {
  explicit Run(const std::vector<int>& typed) : FakeConsole(kStart, CalendarDate{1987, 12, 24}) { TypeAhead(typed, kStart); }
  int Program(const std::vector<std::string>& args) {
    try {
      return vuosiko::RunVuosiko(con, args);
    } catch (const KeyScriptEnded&) {
      fuzz::Finding("the dialogue ends on the keys it was given");
    }
  }
};

// The dialogue's turns: lines for a date until one is taken, then the
// again-question until it is answered; yes asks for a date again.
struct Dialogue {
  size_t keysUsed = 0;
  int refused = 0;
};

Dialogue Expected(const std::vector<int>& keys) {
  Dialogue d;
  bool askingDate = true;
  for (;;) {
    const fuzz::EditedLine line = fuzz::EditLine(keys, d.keysUsed);
    Require(line.complete, "the ending keys end the dialogue");
    d.keysUsed += line.keysUsed;
    const std::string text = ShortString(line.text, kLineChars);
    if (askingDate) {
      CalendarDate date;
      const bool taken = fuzz::DateLineMessage(text, date).empty();
      d.refused += !taken;
      askingDate = !taken;
      continue;
    }
    const char answer = fuzz::Answer(text, 'K');
    if (answer == 'E') return d;
    d.refused += answer == 0;
    askingDate = answer == 'K';
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = fuzz::AsText(data, size);
  const size_t newline = in.find('\n');
  const std::vector<std::string> args = fuzz::SplitParameters(in.substr(0, newline), Charset{});
  std::vector<int> keys;
  if (newline != std::string_view::npos) keys = fuzz::TypedKeys(in.substr(newline + 1));
  for (const int k : fuzz::DialogueEnding()) keys.push_back(k);

  Run run(keys);
  Require(run.Program(args) == 0, "the exit code is 0");

  if (!args.empty()) {
    static const std::string description = [] {
      Run r({});
      r.Program({"?"});
      return r.terminal.stream;
    }();
    static const std::string usage = [] {
      Run r({});
      vuosiko::ShowCalendarUsage(r.con);
      return r.terminal.stream;
    }();
    RequireEqual(run.terminal.stream, args.size() == 1 && args[0] == "?" ? description : usage,
                 "the text for parameters");
    Require(run.terminal.enters == 0 && run.keys.KeysLeft() == keys.size(),
            "parameters leave the screen and the keyboard alone");
    return 0;
  }

  // Rows of the shortest dialogue's last screen: the title and the closing line.
  static const std::vector<std::string> reference = [] {
    Run r(fuzz::DialogueEnding());
    r.Program({});
    std::vector<std::string> rows;
    for (int row = 1; row <= TextScreen::kHeight; ++row) rows.push_back(RowText(r.terminal.shown, row));
    return rows;
  }();
  const Dialogue d = Expected(keys);
  RequireEqual(run.terminal.stream, "", "the dialogue writes only on its screen");
  Require(run.terminal.enters == 1, "the dialogue takes the screen once");
  Require(run.keys.KeysLeft() == keys.size() - d.keysUsed, "the dialogue reads no key past its last answer");
  run.con.Present();
  Require(run.terminal.bells == d.refused, "one beep for each refused line");
  for (int row = 1; row <= 5; ++row)
    RequireEqual(RowText(run.terminal.shown, row), reference[row - 1], "the title above the window");
  // The closing line is written over whatever the window scrolled there.
  const std::string closing = RowText(run.terminal.shown, 23).substr(0, reference[22].size());
  RequireEqual(closing, reference[22], "the closing line");
  return 0;
}
