// Fakes for running the sheet printer in-process: byte outputs that record
// what reaches them (all into one shared log, to check the order across
// channels) and can be told to fail.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/mongrid.h"

struct WriteLog {
  struct Entry {
    std::string device;
    std::string bytes;
  };
  std::vector<Entry> entries;
};

class RecordingOutput : public ByteOutput {
 public:
  RecordingOutput(std::string name, WriteLog& log) : name_(std::move(name)), log_(log) {}

  int Write(std::string_view bytes) override {
    ++writes;
    if (failWith && writes >= failFromWrite) return failWith;
    if (onWrite) onWrite();
    text.append(bytes);
    log_.entries.push_back({name_, std::string(bytes)});
    return 0;
  }

  std::string text;
  int writes = 0;
  int failWith = 0;                // errno to fail with, 0 for never
  int failFromWrite = 1;           // the first write (counted from 1) that fails
  std::function<void()> onWrite;   // runs before a write is taken, e.g. to throw

 private:
  std::string name_;
  WriteLog& log_;
};

// Code page 437 itself as an 8-bit set, so that in-process tests read the
// programs' own codes back. No terminal is ever given this set.
inline Charset Cp437Itself() {
  Charset c;
  c.utf8 = false;
  for (size_t i = 0; i < c.byteOf.size(); ++i) c.byteOf[i] = static_cast<uint8_t>(0x80 + i);
  return c;
}

// One in-process run of the sheet printer with recording devices.
struct SheetRun {
  WriteLog log;
  RecordingOutput out{"stdout", log};
  RecordingOutput console{"console", log};
  RecordingOutput error{"stderr", log};
  CalendarDate today{2026, 12, 17};
  StandardOutputIs standardOutputIs = StandardOutputIs::Redirected;
  Charset charset = Cp437Itself();
  int code = -1;

  int Run(const std::vector<std::string>& params) {
    const SheetHost host = {out, console, error, today, standardOutputIs, charset};
    code = RunMongrid(params, host);
    return code;
  }
};
