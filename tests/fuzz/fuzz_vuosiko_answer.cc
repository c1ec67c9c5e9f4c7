// The perpetual calendar's yes/no question with typed keys: only a line that
// is empty or one K or E (either case) answers it, the empty one with the
// default; every other line gets a beep and the question again. The question
// reads no key past its answer.
//
// Input: one byte (bit 0: default E, else K; bit 1: the default given in lower
// case; bit 2: on the dialogue's screen, else the text stream before it), then
// the keys (see fuzz::TypedKeys).
#include <cstdint>
#include <string>
#include <vector>

#include "common/short_string.h"
#include "dialogue_model.h"
#include "fuzz_support.h"
#include "perpetual/dialogue.h"
#include "tests/support/fake_console.h"

namespace {

using fuzz::Require;

constexpr size_t kLineChars = 79;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  char defaultKey = data[0] & 1 ? 'E' : 'K';
  if (data[0] & 2) defaultKey = static_cast<char>(defaultKey + 32);
  const bool onScreen = data[0] & 4;
  std::vector<int> keys = fuzz::TypedKeys(fuzz::AsText(data + 1, size - 1));
  for (const int k : {kKeyEsc, int{'k'}, kKeyEnter}) keys.push_back(k);

  const std::string prompt = data[0] & 1 ? "UUDELLEEN (k,E)? " : "UUDELLEEN (K,e)? ";
  std::string stream;
  size_t used = 0;
  int refused = 0;
  char answer = 0;
  while (answer == 0) {
    const fuzz::EditedLine line = fuzz::EditLine(keys, used);
    Require(line.complete, "the ending keys answer the question");
    used += line.keysUsed;
    answer = fuzz::Answer(ShortString(line.text, kLineChars), defaultKey);
    stream += prompt + "\r\n" + (answer == 0 ? "\a" : "");
    refused += answer == 0;
  }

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
  Require(yes == (answer == 'K'), "the answer is the first K or E given");
  Require(fake.keys.KeysLeft() == keys.size() - used, "the question reads no key past its answer");
  con.Present();
  if (onScreen)
    Require(fake.terminal.bells == refused, "one beep for each refused line");
  else
    fuzz::RequireEqual(fake.terminal.stream, stream, "the question's prompts and beeps");
  return 0;
}
