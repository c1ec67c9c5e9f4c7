// The memory guard that reserves the record for the user's screen. The
// terminal's alternate screen is the real save: Console::Enter(true) keeps the
// user's screen and Console::Leave gives it back as it was, so the record is
// only the memory the guard asks for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/console.h"

// The 80 x 25 cells (character byte, attribute byte, row by row) and the cursor.
struct ScreenImage {
  std::array<uint8_t, 4000> Cells;
  uint8_t CursorX;  // 1 to 80
  uint8_t CursorY;  // 1 to 25
};
static_assert(sizeof(ScreenImage) == 4002);

// Beyond the record this much memory must stay free.
inline constexpr size_t kMemoryMargin = 8192;

// The size of the largest block of memory that can be had, looked for up to
// `enough` bytes (a larger block counts as `enough`).
using LargestBlockProbe = size_t (*)(size_t enough);

// The real probe: allocates and frees blocks, halving the request until one is had.
size_t LargestFreeBlock(size_t enough);

// The record for the saved screen, or, when the largest free block is not
// larger than the record plus the margin, the banner, contact line, beep and
// "OUT OF MEMORY" in the current colours and no record: the program ends.
std::unique_ptr<ScreenImage> ReserveScreenImage(Console& con, LargestBlockProbe probe, std::string title,
                                                std::string version, std::string date);
