// Saving the user's screen before the count-down takes it over, putting it
// back after Esc, the memory guard that reserves the record for it, and the
// flush of keys typed ahead.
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

// Copies the screen and the cursor into image. The terminal keeps the user's
// real screen: taking over the screen on the terminal's alternate screen
// (con.Enter(true)) is what saves it.
void SaveScreen(Console& con, ScreenImage& image);

// Gives the user's screen and cursor back exactly as they were (the terminal
// leaves its alternate screen) and puts image back into the screen's cells.
void RestoreScreen(Console& con, const ScreenImage& image);

// Drops every key typed ahead and not yet read.
void FlushKeyboard(Console& con);
