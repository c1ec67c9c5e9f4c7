#include "sheet/command_line.h"

#include "common/console_routines.h"
#include "common/number.h"
#include "common/program_exit.h"
#include "platform/clock.h"

namespace {

constexpr std::string_view kSwitches[] = {"/h", "/?", "/7", "/w", "/b", "/f"};
constexpr std::string_view kMonthAbbreviations = "janfebmaraprmayjunjulaugsepoctnovdec";

// Blanks, then the caret under the character at 1-based position column.
std::string CaretLine(int column) { return std::string(static_cast<size_t>(column - 1), ' ') + "^"; }

[[noreturn]] void End() { throw ProgramExit{0}; }

[[noreturn]] void RangeError(TextOut& console, std::string_view message) {
  WriteLine(console);
  WriteLine(console, message);
  WriteLine(console, "Write MONGRID ? for help");
  Beep(console);
  End();
}

// The message of ParseInteger and ParseMonthYear: the text echoed, then the bell and the message.
[[noreturn]] void ValueError(TextOut& console, std::string_view text, std::string_view message) {
  WriteLine(console);
  WriteLine(console, text);
  Beep(console);
  WriteLine(console, message);
  End();
}

bool IsSwitch(const std::string& param) { return !param.empty() && param[0] == '/'; }

}  // namespace

void ParseSheetSwitches(const std::vector<std::string>& params, SheetSettings& s, TextOut& console) {
  s.helpWanted = false;
  s.eightBit = true;
  s.finnish = false;
  s.dayWidth = 11;
  s.blankLines = 1;
  // The number texts of the switches that set the width and the blank lines, for the range messages.
  std::string widthText, blankText;

  for (const std::string& param : params) {
    if (!IsSwitch(param)) continue;
    const std::string key = LowerCaseStr(std::string_view(param).substr(0, 2));
    bool valid = false;
    for (const std::string_view known : kSwitches) valid = valid || key == known;
    NumberResult number;
    const bool hasNumber = param.size() > 2;
    if (hasNumber) {
      number = ConvertNumber(std::string_view(param).substr(2));
      valid = valid && number.ok;
    }
    if (!valid) {
      WriteLine(console);
      WriteLine(console, "Invalid switch " + param);
      // "Invalid switch " and the key stand before the number's first character.
      if (hasNumber && !number.ok) WriteLine(console, CaretLine(number.errorPos + 17));
      WriteLine(console);
      WriteUsage(console);
      Beep(console);
      End();
    }
    const std::string whole = LowerCaseStr(param);
    if (whole == "/h" || whole == "/?") s.helpWanted = true;
    if (whole == "/7") s.eightBit = false;
    if (whole == "/f") s.finnish = true;
    if (key == "/w" && hasNumber) {
      s.dayWidth = number.value;
      widthText = param.substr(2);
    }
    if (key == "/b" && hasNumber) {
      s.blankLines = number.value;
      blankText = param.substr(2);
    }
  }

  if (s.dayWidth < 7 || s.dayWidth > 50)
    RangeError(console, "Width /w value " + widthText + " out of range 7..50");
  if (s.blankLines < 0 || s.blankLines > 255)
    RangeError(console, "Blank lines /b value" + blankText + " out of range 0..255");
}

void SplitParameters(const std::vector<std::string>& params, SheetSettings& s) {
  s.monthText.clear();
  s.yearText.clear();
  int found = 0;
  for (const std::string& param : params) {
    if (IsSwitch(param)) continue;
    if (found == 0) s.monthText = param;
    if (found == 1) s.yearText = param;
    ++found;
  }
}

int ParseInteger(std::string_view text, TextOut& console) {
  const NumberResult r = ConvertNumber(text);
  if (!r.ok) {
    WriteLine(console);
    WriteLine(console, text);
    WriteLine(console, CaretLine(r.errorPos));
    Beep(console);
    WriteLine(console, "ERROR IN INTEGER VALUE");
    End();
  }
  if (r.value < -32768 || r.value > 32767) ValueError(console, text, "INTEGER OUT OF RANGE [-32768..32767]");
  return r.value;
}

void ParseMonthYear(SheetSettings& s, const CalendarDate& today, TextOut& console) {
  const std::string m = LowerCaseStr(s.monthText);
  const size_t found = m.empty() ? std::string_view::npos : kMonthAbbreviations.find(m);
  if (found != std::string_view::npos && found % 3 == 0) {
    s.month = static_cast<int>(found / 3) + 1;
  } else if (m.empty()) {
    s.month = today.month;
  } else {
    s.month = ParseInteger(m, console);
    if (s.month < 1 || s.month > 12) ValueError(console, m, "MONTH OUT OF RANGE [1..12]");
  }

  if (s.yearText.empty()) {
    s.year = today.year;
  } else {
    s.year = ParseInteger(s.yearText, console);
    if (s.year < 1800 || s.year > 3999) ValueError(console, s.yearText, "YEAR OUT OF RANGE [1800..3999]");
  }
}

void WriteUsage(TextOut& console) {
  // The pointer lines' strokes stand under "|", "7", "b", "w", "f", "M" and "Y".
  static constexpr std::string_view kLines[] = {
      "Usage:",
      "MONGRID [/h|/?] [/7] [/bxx] [/wxx] [/f] [Month] [Year]",
      "           \xB3      \xB3    \xB3      \xB3      \xB3   \xB3       \xC0\xC4 yyyy",
      "           \xB3      \xB3    \xB3      \xB3      \xB3   \xC0\xC4 mm (2 digits) or MMM (3 letters)",
      "           \xB3      \xB3    \xB3      \xB3      \xC0\xC4 in Finnish",
      "           \xB3      \xB3    \xB3      \xC0\xC4 Width of one day xx (default 11)",
      "           \xB3      \xB3    \xC0\xC4 Blank lines xx (default 1)",
      "           \xB3      \xC0\xC4  use 7-bit lines",
      "           \xC0\xC4 display the Help screen",
  };
  for (const std::string_view line : kLines) WriteLine(console, line);
}

void WriteHelp(TextOut& console) {
  static constexpr std::string_view kLines[] = {
      "MONGRID is a program for printing the calendar sheet of any month",
      "with each day neatly boxed. With no parameters and switches prints",
      "the current month using 8-bit ascii drawing characters for the",
      "calendar grid. For 7-bit box drawing apply the /7 switch. You can",
      "alter the size of the boxes for the dates by giving values to the /b",
      "and /w switches. You can redirect the output directly to the printer",
      "or to a file. An example: MONGRID /b0 /w7 Jul 1994 > prn",
  };
  WriteUsage(console);
  WriteLine(console);
  for (const std::string_view line : kLines) WriteLine(console, line);
}
