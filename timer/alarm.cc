#include "timer/alarm.h"

#include <cmath>
#include <string>

#include "timer/big_display.h"

void ClockWait(Console& con, uint16_t ms) {
  const double t0 = SecondsOfDay(con.clock.Now());
  for (;;) {
    const double t1 = SecondsOfDay(con.clock.Now());
    if ((t1 - t0) * 1000 > ms || t1 - t0 < 0) return;
    // Asleep until the next step, the keyboard's bytes are taken in as they
    // come (a lone Esc is told from an escape sequence by their timing); a key
    // is left waiting for the Esc check, and the rest of the step slept.
    const bool keyCame = WaitKey(con, con.clock.MicrosToNextStep());
    if (keyCame && SecondsOfDay(con.clock.Now()) == t1) con.clock.WaitNextStep();
  }
}

namespace {

// Twelve two-character slots from c; natural notes carry a trailing blank.
constexpr std::string_view kNoteTable = "c c#d d#e f f#g g#a a#b ";

// The b of octave 1, from which the semitones are counted.
constexpr double kBaseFrequency = 61.74;

// x to the power y, the way the frequencies were always computed: e^(y ln x).
double Power(double x, double y) { return std::exp(y * std::log(x)); }

}  // namespace

unsigned NoteFrequency(std::string_view note, int16_t octave) {
  const size_t found = note.empty() ? std::string_view::npos : kNoteTable.find(note);
  if (found == std::string_view::npos || found % 2 != 0) return 0;  // no slot starts there
  const int semitone = static_cast<int>(found) / 2 + 1;               // 1 (c) to 12 (b)
  const int k = (octave - 2) * 12 + semitone;                         // semitones above the base b
  const double f = kBaseFrequency * Power(Power(2.0, 1.0 / 12), k);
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
  Delay(con, duration);
  con.speaker.ToneOff();
  Delay(con, 20);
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
  Delay(con, 200);  // rest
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
  SetColours(con.screen, 7, 0);
  GotoXY(con.screen, 1, kTimeRow + 8);
  con.Present();
}

// Esc ends the alarm; any other key is dropped.
bool EscPressed(Console& con) { return KeyPressed(con) && ReadKey(con) == kKeyEsc; }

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
        ClockWait(con, 10);
      }
  }
  ShowFinalDisplay(con);
  return end;
}
