#include "timer/screen_save.h"

#include <cstdlib>

#include "common/banner.h"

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
    WriteBanner(con, kTimerBanner, std::move(title), std::move(version), std::move(date));
    con.WriteLn(ContactLine());
    Beep(con);
    con.WriteLn();
    con.WriteLn("OUT OF MEMORY");
    return nullptr;
  }
  return std::make_unique<ScreenImage>();
}
