#include "sheet/run_time_error.h"

#include <cerrno>
#include <string>

#include "common/author.h"
#include "common/console_routines.h"

namespace {

struct Interpretation {
  int number;
  std::string_view text;
};

constexpr Interpretation kInterpretations[] = {
    {1, "Invalid DOS function code"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point opertion"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
};

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// FNV-1a over the name, folded to 16 bits.
uint16_t Hash16(std::string_view text) {
  uint32_t h = 2166136261u;
  for (const char c : text) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<uint16_t>((h >> 16) ^ (h & 0xFFFF));
}

}  // namespace

ErrorAddress AddressOf(const SourcePlace& where) {
  // Only the file's own name: the directory differs between checkouts.
  std::string_view file = where.file;
  const size_t slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  return {Hash16(file), static_cast<uint16_t>(where.line)};
}

void RaiseRunTimeError(int number, SourcePlace where) {
  throw RunTimeFailure{number, AddressOf(where)};
}

int RunTimeErrorForErrno(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;  // Disk write error
    case EIO:
      return 160;  // Device write fault
    case EBADF:
      return 6;  // Invalid file handle
    case EACCES:
    case EPERM:
      return 5;  // File access denied
    case EINVAL:
      return 105;  // File not open for output
    case EROFS:
      return 150;  // Disk is write-protected
    case ENODEV:
      return 151;  // Unknown unit
    case ENXIO:
    case ETIMEDOUT:
      return 152;  // Drive not ready
    case ENOMEM:
    case ENOBUFS:
      return 203;  // Heap overflow error
    default:
      return 101;
  }
}

std::string_view RunTimeErrorText(int number) {
  for (const Interpretation& i : kInterpretations)
    if (i.number == number) return i.text;
  return "Error interpretation not on the RTMSG list";
}

std::string HexWord(uint16_t value) {
  std::string s(4, '0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = kHexDigits[(value >> (12 - 4 * i)) & 0xF];
  return s;
}

void ReportRunTimeError(TextOut& console, const std::optional<RunTimeFailure>& pending) {
  if (!pending) return;
  WriteLine(console);
  console.Write("A runtime error number ");
  console.Write(std::to_string(pending->number));
  console.Write(" has occurred");
  console.Write(" in ");
  WriteLine(console, "MONGRID");
  console.Write("Interpretation: ");
  WriteLine(console, RunTimeErrorText(pending->number));
  console.Write("The error address is ");
  console.Write(HexWord(pending->address.segment));
  console.Write(":");
  WriteLine(console, HexWord(pending->address.offset));
  WriteLine(console);
  WriteLine(console, "Please report this unexpected error with the details.");
  console.Write("Kindly email to ");
  console.Write(author::kTitle);
  console.Write(" ");
  console.Write(AuthorName());
  console.Write(" ");
  WriteLine(console, author::kEmail);
  WriteLine(console);
}

std::string PlatformRunTimeMessage(const RunTimeFailure& failure) {
  return "Runtime error " + std::to_string(failure.number) + " at " + HexWord(failure.address.segment) +
         ":" + HexWord(failure.address.offset) + ".\r\n";
}
