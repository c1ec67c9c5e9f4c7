// The real operating system behind the sheet printer's host.
#pragma once

#include <string_view>

#include "common/calendar.h"
#include "sheet/mongrid.h"

// Writes every byte to a file descriptor: retries after signals and waits
// while a non-blocking descriptor is full.
class FdOutput : public ByteOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  int Write(std::string_view bytes) override;

 private:
  int fd_;
};

// The controlling terminal opened for writing (never as descriptor 0, 1 or 2),
// or -1 without one.
int OpenControllingTerminal();

// Whether standard output is the controlling terminal itself.
StandardOutputIs QueryStandardOutput();

CalendarDate LocalToday();
