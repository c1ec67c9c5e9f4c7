#include "timer/screen_save.h"

#include <cstdlib>

#include "common/console_routines.h"

size_t LargestFreeBlock(size_t enough) {
  for (size_t size = enough; size > 0; size /= 2) {
    if (void* block = std::malloc(size)) {
      static_cast<volatile char*>(block)[size - 1] = 0;  // keeps the compiler from eliding the allocation
      std::free(block);
      return size;
    }
  }
  return 0;
}

std::unique_ptr<ScreenImage> ReserveScreenImage(Console& con, LargestBlockProbe probe, std::string title,
                                                std::string version, std::string date) {
  constexpr size_t kNeeded = sizeof(ScreenImage) + kMemoryMargin;
  if (kNeeded >= probe(kNeeded + 1)) {
    ConsoleOut out(con);
    WriteBanner(out, kTimerBanner, std::move(title), std::move(version), std::move(date));
    con.WriteLn(ContactLine());
    con.Beep();
    con.WriteLn();
    con.WriteLn("OUT OF MEMORY");
    return nullptr;
  }
  return std::make_unique<ScreenImage>();
}

void SaveScreen(Console& con, ScreenImage& image) {
  for (size_t i = 0; i < con.screen.cells.size(); ++i) {
    image.Cells[2 * i] = con.screen.cells[i].ch;
    image.Cells[2 * i + 1] = con.screen.cells[i].attr;
  }
  image.CursorX = static_cast<uint8_t>(con.screen.cursorX);
  image.CursorY = static_cast<uint8_t>(con.screen.cursorY);
}

void RestoreScreen(Console& con, const ScreenImage& image) {
  con.Leave();
  for (size_t i = 0; i < con.screen.cells.size(); ++i)
    con.screen.cells[i] = Cell{image.Cells[2 * i], image.Cells[2 * i + 1]};
  SetWindow(con.screen, 1, 1, TextScreen::kWidth, TextScreen::kHeight);
  GotoXY(con.screen, image.CursorX, image.CursorY);
}

void FlushKeyboard(Console& con) { con.keys.Flush(); }
