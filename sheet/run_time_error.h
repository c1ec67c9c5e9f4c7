// Run-time failures of the sheet printer: a failed write or an internal fault
// ends the program with a short report on the console instead of a bare
// number, and exit code 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_out.h"

// Where a failure happened: a 16-bit hash of the source file's name and the
// line, shown as segment:offset. Stable from build to build and machine to machine.
struct ErrorAddress {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

// A place in the source, taken where Here() is called; as a default argument
// it names the caller's place.
struct SourcePlace {
  static constexpr SourcePlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
  const char* file = "";
  unsigned line = 0;
};

ErrorAddress AddressOf(const SourcePlace& where);

// Thrown from the failing place, caught at the program's entry point.
struct RunTimeFailure {
  int number = 0;  // a number of the interpretation table, 1 to 255
  ErrorAddress address;
};

[[noreturn]] void RaiseRunTimeError(int number, SourcePlace where = SourcePlace::Here());

// The table's number for a failed write's errno.
int RunTimeErrorForErrno(int err);

// The table's text, or "Error interpretation not on the RTMSG list".
std::string_view RunTimeErrorText(int number);

// Four upper-case hexadecimal digits, leading zeros kept.
std::string HexWord(uint16_t value);

// Runs at every end of the program: writes the eight-line report when a
// failure is pending, nothing otherwise.
void ReportRunTimeError(TextOut& console, const std::optional<RunTimeFailure>& pending);

// The platform's own one-line message, for when the console itself has failed.
std::string PlatformRunTimeMessage(const RunTimeFailure& failure);
