// Preloaded into a program under test: moves the wall clock (CLOCK_REALTIME)
// by the number of seconds written in the file named by WALL_CLOCK_SHIFT_FILE,
// read at every call, so a test can change the clock while the program runs.
// The steady clock is left alone, as a real change of the clock leaves it.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);

long ShiftSeconds() {
  const char* path = std::getenv("WALL_CLOCK_SHIFT_FILE");
  if (path == nullptr) return 0;
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return 0;
  long shift = 0;
  if (std::fscanf(f, "%ld", &shift) != 1) shift = 0;
  std::fclose(f);
  return shift;
}

}  // namespace

extern "C" int clock_gettime(clockid_t id, timespec* ts) {
  static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  const int rc = real(id, ts);
  if (rc == 0 && id == CLOCK_REALTIME) ts->tv_sec += ShiftSeconds();
  return rc;
}
