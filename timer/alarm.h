// The alarm at the end of the count-down: the clock wait, the note player,
// the melody, the siren and the four alarm sequences with their colours.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console.h"

// Sleeps until the clock has moved on by more than ms milliseconds, or has
// gone back (midnight passed). Resolution: one step of the clock. Keys are
// not read.
void ClockWait(Console& con, uint16_t ms);

// The whole frequency of a note ("c " to "b ", sharps as "c#") in an octave
// (4 holds a = 440 Hz), or 0 when the note is not in the note table.
unsigned NoteFrequency(std::string_view note, int16_t octave);

// Plays the note for duration ms, then 20 ms of silence. A note that is not in
// the note table ends the program with "Playnote: Parameter out ouf range".
void Playnote(Console& con, std::string_view note, int16_t octave, uint16_t duration);

// Plays frequency for duration ms, then 20 ms of silence.
void Tone(Console& con, uint16_t frequency, uint16_t duration);

// The melody of alarm 3, once (3.08 s).
void PlayAscending(Console& con);

// One burst of the siren of alarm 4 (2.52 s).
void PlaySiren(Console& con);

// Runs alarm 1 to 4 with its display colours and ends the program (ProgramExit
// 0), leaving the light-green 00:00:00 on the user's normal screen.
[[noreturn]] void SoundAlarm(Console& con, int selection);
