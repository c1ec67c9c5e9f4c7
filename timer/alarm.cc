#include "timer/alarm.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "timer/big_display.h"

namespace {

// The point on the clock's time line at which a ClockWait(ms) begun at from
// ends: the first step that reads more than ms later, or earlier.
int64_t ClockWaitEnd(Clock& clock, int64_t from, uint16_t ms) {
  const double t0 = SecondsOfDay(clock.ReadingAt(from));
  for (int64_t at = clock.StepAfter(from);; at = clock.StepAfter(at)) {
    const double t1 = SecondsOfDay(clock.ReadingAt(at));
    if ((t1 - t0) * 1000 > ms || t1 - t0 < 0) return at;
  }
}

// Sleeps until end, a point on the clock's time line, or until a key comes
// before it; true when a key is waiting.
bool WaitKeyUntil(Console& con, int64_t end) {
  for (int64_t left; (left = end - con.clock.Micros()) > 0;)
    if (con.WaitKey(left)) return true;
  return false;
}

// Sleeps until end; a key that comes is left waiting for the Esc check, and
// the rest slept taking in the keys that follow. The clock is read at the
// end, as the wait's last look at it: the tones that follow count from the
// step it reached.
void SleepUntil(Console& con, int64_t end) {
  if (WaitKeyUntil(con, end))
    for (int64_t left; (left = end - con.clock.Micros()) > 0;) con.Listen(left);
  con.clock.Now();
}

}  // namespace

void ClockWait(Console& con, uint16_t ms) { SleepUntil(con, ClockWaitEnd(con.clock, con.clock.Micros(), ms)); }

uint32_t ClockWaits(Console& con, uint16_t ms, uint32_t count) {
  const int64_t from = con.clock.Micros();
  int64_t end = from;
  for (uint32_t i = 0; i < count; ++i) end = ClockWaitEnd(con.clock, end, ms);
  if (!WaitKeyUntil(con, end)) {
    con.clock.Now();  // as at the end of SleepUntil
    return count;
  }
  // The key is for the check after the wait in which it came.
  const int64_t keyAt = con.clock.Micros();
  end = from;
  uint32_t done = 0;
  do {
    end = ClockWaitEnd(con.clock, end, ms);
    ++done;
  } while (done < count && end < keyAt);
  SleepUntil(con, end);
  return done;
}

namespace {

// Twelve two-character slots from c; natural notes carry a trailing blank.
constexpr std::string_view kNoteTable = "c c#d d#e f f#g g#a a#b ";

// The b of octave 1, from which the semitones are counted.
constexpr double kBaseFrequency = 61.74;

// ln of the semitone's ratio as the frequencies were always computed,
// ln(e^(ln 2 / 12)), each step rounded to the nearest double.
constexpr double kSemitoneLog = 0x1.d9303fea2f7fp-5;

// e^x to the last bit or two, without loading the maths library for it:
// x = n ln 2 + r with |r| <= ln 2 / 2, e^r from its series, and 2^n put
// straight into the exponent. Past the frequencies' range it need only say
// too high or too low.
double Exp(double x) {
  if (x > 700) return 0x1p1000;
  if (x < -700) return 0;
  constexpr double kLog2e = 0x1.71547652b82fep+0;
  constexpr double kLn2High = 0x1.62e42fee00000p-1;  // ln 2 with its low bits zero, so that n ln 2 is exact
  constexpr double kLn2Low = 0x1.a39ef35793c76p-33;
  const double n = std::trunc(x * kLog2e + (x < 0 ? -0.5 : 0.5));
  const double r = (x - n * kLn2High) - n * kLn2Low;
  double sum = 1;
  for (int i = 17; i >= 1; --i) sum = 1 + sum * r / i;
  return sum * std::bit_cast<double>(static_cast<uint64_t>(static_cast<int64_t>(n) + 1023) << 52);
}

}  // namespace

unsigned NoteFrequency(std::string_view note, int16_t octave) {
  const size_t found = note.empty() ? std::string_view::npos : kNoteTable.find(note);
  if (found == std::string_view::npos || found % 2 != 0) return 0;  // no slot starts there
  const int semitone = static_cast<int>(found) / 2 + 1;               // 1 (c) to 12 (b)
  const int k = (octave - 2) * 12 + semitone;                         // semitones above the base b
  const double f = kBaseFrequency * Exp(k * kSemitoneLog);
  // Truncated, not rounded; held within what a tone can take.
  if (!(f >= 1)) return 1;
  if (f >= 65535) return 65535;
  return static_cast<unsigned>(f);
}

bool Playnote(Console& con, std::string_view note, int16_t octave, uint16_t duration) {
  const unsigned frequency = NoteFrequency(note, octave);
  if (frequency == 0) {
    con.WriteLn("Playnote: Parameter out ouf range");
    return false;
  }
  Tone(con, static_cast<uint16_t>(frequency), duration);
  return true;
}

void Tone(Console& con, uint16_t frequency, uint16_t duration) {
  con.speaker.ToneOn(frequency);
  con.Delay(duration);
  con.speaker.ToneOff();
  con.Delay(20);
}

bool PlayAscending(Console& con) {
  struct Note {
    std::string_view name;
    int16_t octave;
    uint16_t ms;
  };
  static constexpr Note kFirst[] = {{"c ", 4, 200}, {"e ", 4, 200}, {"g ", 4, 200}, {"a ", 4, 200},
                                    {"a#", 4, 200}, {"a ", 4, 100}, {"g ", 4, 200}};
  static constexpr Note kSecond[] = {{"d ", 4, 200}, {"f#", 4, 200}, {"a ", 4, 200}, {"b ", 4, 200},
                                     {"c ", 5, 200}, {"b ", 4, 100}, {"a ", 4, 200}};
  for (const Note& n : kFirst)
    if (!Playnote(con, n.name, n.octave, n.ms)) return false;
  con.Delay(200);  // rest
  for (const Note& n : kSecond)
    if (!Playnote(con, n.name, n.octave, n.ms)) return false;
  return true;
}

void PlaySiren(Console& con) {
  for (int i = 0; i < 3; ++i) {
    Tone(con, 659, 400);
    Tone(con, 392, 400);
  }
}

namespace {

// The alarm is over: the display turns light green and stays on the user's
// normal screen after the program, with the cursor below it so that the
// shell's prompt does not overwrite it.
void ShowFinalDisplay(Console& con) {
  con.speaker.ToneOff();
  con.Leave();
  con.Enter(false);
  ShowBigTime(con.screen, 0, 0, 0, kColourFinal);
  con.screen.farewell = TimeText(0, 0, 0);
  SetColours(con.screen, 7, 0);
  con.GotoXY(1, kTimeRow + 8);
  con.Present();
}

// The passes after pass counter that switch the tone neither on nor off, up to
// the next that does or to the last pass.
uint32_t QuietPasses(uint32_t counter, uint32_t limit) {
  uint32_t next = counter + 1;
  while (next <= limit && next % 5 != 0 && next % 5 != 3) ++next;
  return next - counter - 1;
}

// Esc ends the alarm; any other key is dropped.
bool EscPressed(Console& con) { return con.KeyPressed() && con.ReadKey() == kKeyEsc; }

}  // namespace

AlarmEnd SoundAlarm(Console& con, int selection) {
  const uint32_t limit = selection == 2 ? 100000 : 200;
  con.speaker.Prepare();
  ShowBigTime(con.screen, 0, 0, 0, kColourAlarm);
  AlarmEnd end = AlarmEnd::Esc;
  switch (selection) {
    case 3:
      while (!EscPressed(con)) {
        if (!PlayAscending(con)) return AlarmEnd::BadNote;
        ClockWait(con, 400);
      }
      break;
    case 4:
      while (!EscPressed(con)) {
        PlaySiren(con);
        ClockWait(con, 10000);
      }
      break;
    default:
      // Three passes on, two off, from the fifth pass: one clock step a pass.
      end = AlarmEnd::ByItself;
      for (uint32_t counter = 0; counter < limit;) {
        if (EscPressed(con)) {
          end = AlarmEnd::Esc;
          break;
        }
        ++counter;
        if (counter % 5 == 0) con.speaker.ToneOn(400);
        if (counter % 5 == 3) con.speaker.ToneOff();
        // The passes up to the next tone change only check for Esc: their
        // clock waits are slept in one go, up to the check that finds a key.
        const uint32_t quiet = QuietPasses(counter, limit);
        counter += ClockWaits(con, 10, quiet + 1) - 1;
      }
  }
  ShowFinalDisplay(con);
  return end;
}
