// The count-down: the time left in big yellow digits, redrawn digit by digit
// as the clock's seconds pass, until Esc or the alarm.
#pragma once

#include <cstdint>

#include "platform/console.h"

inline constexpr int32_t kSecondsPerDay = 86400;

// Counts minutes and seconds down from now (hours are only shown). Returns
// when Esc stopped it; otherwise sounds the alarm, which ends the program.
void RunTimer(Console& con, uint16_t hours, uint16_t minutes, uint16_t seconds, uint8_t selection);
