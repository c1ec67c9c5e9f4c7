// The sheet printer from start to end, with the operating system behind the
// small host below so that every path runs in tests without a process.
#pragma once

#include <string>
#include <vector>

#include "common/cp437.h"
#include "common/calendar.h"
#include "sheet/sheet_channel.h"

// What the device query of standard output found.
enum class StandardOutputIs { Console, Redirected, QueryFailed };

struct SheetHost {
  ByteOutput& standardOutput;
  ByteOutput& console;        // the controlling terminal, or standard error without one
  ByteOutput& standardError;  // last resort when the console itself cannot be written
  CalendarDate today;
  StandardOutputIs standardOutputIs;
  Charset charset;  // the locale's, which the terminal and the sheet's reader take
};

// Whether standard output is redirected away from the console; a failed query
// is reported, and nothing more is said about the output.
enum class Redirection { None, Redirected, Unknown };
Redirection PIPEDOFN(const SheetHost& host, TextOut& console);

// params: the command line without the program's name, in code page 437,
// each cut to 255 characters. Returns the exit code: 0 on every path the program takes
// itself; a run-time error's number only when not even its report could be written.
int RunMongrid(const std::vector<std::string>& params, const SheetHost& host);
