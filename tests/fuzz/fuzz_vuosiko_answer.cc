// The perpetual calendar's yes/no question with typed keys: it reads no key
// past the Enter of its answer, and every line before that gets a beep and
// the question again; plain typing is answered by the first line that is
// empty (the default) or one K or E, in either case.
//
// Input: one byte (bit 0: default E, else K; bit 1: the default given in lower
// case; bit 2: on the dialogue's screen, else the text stream before it), then
// the keys (see fuzz::TypedKeys).
#include <cstdint>
#include <string>
#include <vector>

#include "dialogue_texts.h"
#include "fuzz_support.h"
#include "perpetual/dialogue.h"
#include "tests/support/fake_console.h"

namespace {

using fuzz::Require;

constexpr size_t kLineChars = 79;

// The answer a line gives: 'K', 'E', or 0 when it gives none.
char Answer(const std::string& line, char defaultKey) {
  const std::string answer = line.empty() ? std::string(1, defaultKey) : line;
  if (answer.size() != 1) return 0;
  const char c = answer[0] >= 'a' && answer[0] <= 'z' ? static_cast<char>(answer[0] - 32) : answer[0];
  return c == 'K' || c == 'E' ? c : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char upperDefault = data[0] & 1 ? 'E' : 'K';
  const char defaultKey = data[0] & 2 ? static_cast<char>(upperDefault + 32) : upperDefault;
  const bool onScreen = data[0] & 4;
  std::vector<int> keys = fuzz::TypedKeys(fuzz::AsText(data + 1, size - 1));
  const std::optional<std::vector<std::string>> plain = fuzz::PlainLines(keys, kLineChars);
  for (const int k : {kKeyEsc, int{'k'}, kKeyEnter}) keys.push_back(k);

  FakeConsole fake(0, CalendarDate{1987, 12, 24});
  fake.TypeAhead(keys, 0);
  Console& con = fake.con;
  if (onScreen) {
    con.Enter(false);
    con.SetWindow(1, 6, 80, 24);
  }
  bool yes = false;
  try {
    yes = vuosiko::AskYesNo(con, "UUDELLEEN", defaultKey);
  } catch (const KeyScriptEnded&) {
    fuzz::Finding("the question takes the answer the keys end with");
  }
  const int lines = fuzz::LinesRead(keys, keys.size() - fake.keys.KeysLeft());
  Require(lines >= 1, "the question reads no key past the Enter of its answer");
  const int refused = lines - 1;

  if (plain) {
    std::vector<std::string> all = *plain;
    all.push_back("k");
    size_t first = 0;
    while (Answer(all[first], upperDefault) == 0) ++first;
    Require(static_cast<int>(first) == refused, "the first K, E or empty line answers");
    Require(yes == (Answer(all[first], upperDefault) == 'K'), "the answer is the first K or E given");
  }
  con.Present();
  if (onScreen) {
    Require(fake.terminal.bells == refused, "one beep for each refused line");
  } else {
    const std::string prompt = data[0] & 1 ? "UUDELLEEN (k,E)? " : "UUDELLEEN (K,e)? ";
    std::string stream;
    for (int i = 0; i < lines; ++i) stream += prompt + "\r\n" + (i < refused ? "\a" : "");
    fuzz::RequireEqual(fake.terminal.stream, stream, "the question's prompts and beeps");
  }
  return 0;
}
