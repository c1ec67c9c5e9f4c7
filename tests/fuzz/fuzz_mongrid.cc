// The sheet printer's whole command line, run in-process on recording
// outputs: it ends with 0 and either prints a well-formed sheet of the month,
// width, blank lines and characters that the command line asks for, with the
// banner and the right closing words on the console, or prints nothing and
// writes exactly the message, usage or help that the command line calls for.
//
// Input: one byte for the host (bit 0: UTF-8 locale; the rest picks what
// standard output is), then the parameters separated by NUL bytes, in the
// locale's character set.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/console_routines.h"
#include "common/cp437.h"
#include "common/number.h"
#include "fuzz_support.h"
#include "platform/screen_render.h"
#include "own_calendar.h"
#include "sheet/command_line.h"
#include "sheet/mongrid.h"

namespace {

using fuzz::Require;
using fuzz::RequireEqual;

constexpr CalendarDate kToday{2026, 12, 17};

struct Recorder : ByteOutput {
  std::string text;
  int Write(std::string_view bytes) override {
    text.append(bytes);
    return 0;
  }
};

std::string Banner() {
  fuzz::StringOut out;
  WriteBanner(out, kSheetBanner, "MONthly GRIDs", "1.0a", "7-Jul-94");
  return out.text;
}

std::string Usage() {
  fuzz::StringOut out;
  WriteUsage(out);
  return out.text;
}

std::string Help() {
  fuzz::StringOut out;
  WriteHelp(out);
  return Banner() + ContactLine() + "\r\n\r\n" + out.text;
}

// What the command line asks for: a sheet with these settings, or only the
// console text of its message or help.
struct Request {
  bool sheet = false;
  std::string console;  // code page 437; for a sheet, what stands before the closing words
  int width = 11, blankLines = 1, month = 0, year = 0;
  bool eightBit = true, finnish = false;
};

bool IsSwitch(const std::string& p) { return !p.empty() && p[0] == '/'; }

std::string Caret(int blanks) { return std::string(static_cast<size_t>(blanks), ' ') + "^\r\n"; }

// A month or year text read as a 16-bit number, or the message that refuses it.
bool ReadInteger(const std::string& text, int& value, std::string& message) {
  const NumberResult r = ConvertNumber(text);
  if (!r.ok) {
    message = "\r\n" + text + "\r\n" + Caret(r.errorPos - 1) + "\aERROR IN INTEGER VALUE\r\n";
    return false;
  }
  if (r.value < -32768 || r.value > 32767) {
    message = "\r\n" + text + "\r\n\aINTEGER OUT OF RANGE [-32768..32767]\r\n";
    return false;
  }
  value = r.value;
  return true;
}

// The command line read by the rules of the usage and help texts.
Request Expected(const std::vector<std::string>& params) {
  Request q;
  bool help = false;
  std::string widthText, blankText;
  for (const std::string& p : params) {
    if (!IsSwitch(p)) continue;
    const std::string key = LowerCaseStr(p.substr(0, 2));
    const bool known = key == "/h" || key == "/?" || key == "/7" || key == "/w" || key == "/b" || key == "/f";
    const bool hasNumber = p.size() > 2;
    const NumberResult n = hasNumber ? ConvertNumber(p.substr(2)) : NumberResult{};
    if (!known || (hasNumber && !n.ok)) {
      q.console = "\r\nInvalid switch " + p + "\r\n" + (hasNumber && !n.ok ? Caret(n.errorPos + 16) : "") +
                  "\r\n" + Usage() + "\a";
      return q;
    }
    const std::string whole = LowerCaseStr(p);
    help = help || whole == "/h" || whole == "/?";
    if (whole == "/7") q.eightBit = false;
    if (whole == "/f") q.finnish = true;
    if (key == "/w" && hasNumber) q.width = n.value, widthText = p.substr(2);
    if (key == "/b" && hasNumber) q.blankLines = n.value, blankText = p.substr(2);
  }
  const std::string seeHelp = "\r\nWrite MONGRID ? for help\r\n\a";
  if (q.width < 7 || q.width > 50) {
    q.console = "\r\nWidth /w value " + widthText + " out of range 7..50" + seeHelp;
    return q;
  }
  if (q.blankLines < 0 || q.blankLines > 255) {
    q.console = "\r\nBlank lines /b value" + blankText + " out of range 0..255" + seeHelp;
    return q;
  }

  std::vector<std::string> positional;
  for (const std::string& p : params)
    if (!IsSwitch(p)) positional.push_back(p);
  const std::string monthText = positional.size() > 0 ? positional[0] : "";
  const std::string yearText = positional.size() > 1 ? positional[1] : "";
  if (help || monthText == "?" || yearText == "?") {
    q.console = Help();
    return q;
  }

  q.console = Banner();
  std::string message;
  const std::string m = LowerCaseStr(monthText);
  const size_t at = std::string_view("janfebmaraprmayjunjulaugsepoctnovdec").find(m);
  if (m.empty()) {
    q.month = kToday.month;
  } else if (at != std::string_view::npos && at % 3 == 0) {
    q.month = static_cast<int>(at / 3) + 1;
  } else if (!ReadInteger(m, q.month, message)) {
    q.console += message;
    return q;
  } else if (q.month < 1 || q.month > 12) {
    q.console += "\r\n" + m + "\r\n\aMONTH OUT OF RANGE [1..12]\r\n";
    return q;
  }
  if (yearText.empty()) {
    q.year = kToday.year;
  } else if (!ReadInteger(yearText, q.year, message)) {
    q.console += message;
    return q;
  } else if (q.year < 1800 || q.year > 3999) {
    q.console += "\r\n" + yearText + "\r\n\aYEAR OUT OF RANGE [1800..3999]\r\n";
    return q;
  }
  q.sheet = true;
  return q;
}

// UTF-8 back to code page 437, so that the sheet is checked by characters.
std::string FromTerminal(std::string_view bytes, bool utf8) {
  if (!utf8) return std::string(bytes);
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    Require(b < 0x80 || (b >= 0xC2 && b <= 0xF4), "the sheet is UTF-8");
    Require(i + len <= bytes.size(), "the sheet ends inside a character");
    char32_t ch = len == 1 ? b : b & (0x3F >> (len - 1));
    for (size_t k = 1; k < len; ++k) ch = (ch << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
    const int code = UnicodeToCp437(ch);
    Require(code >= 0, "every character of the sheet is one of code page 437");
    out += static_cast<char>(code);
    i += len;
  }
  return out;
}

std::vector<std::string> Lines(std::string_view text) {
  Require(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n", "the sheet ends with a line end");
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

struct Strokes {
  char bar, stroke;
  std::string top, middle, bottom;  // left, inner and right junctions of each rule
};

std::string Rule(const Strokes& s, const std::string& junctions, int width) {
  std::string line;
  for (int col = 0; col < 7; ++col)
    line += std::string(1, junctions[col == 0 ? 0 : 1]) + std::string(static_cast<size_t>(width - 1), s.stroke);
  return line + junctions[2];
}

// The sheet: an empty line, the indented title, an empty line, then the grid:
// a rule, and for each week a line of day boxes, the blank lines and a rule,
// the last one the bottom rule. Every grid line is 7 * width + 1 characters.
void CheckSheet(const std::string& sheet, const Request& q) {
  static constexpr std::string_view kEnglish[] = {"January", "February", "March",     "April",
                                                  "May",     "June",     "July",      "August",
                                                  "September", "October", "November", "December"};
  static constexpr std::string_view kFinnish[] = {"Tammikuu", "Helmikuu",  "Maaliskuu", "Huhtikuu",
                                                  "Toukokuu", "Kes\x84kuu", "Hein\x84kuu", "Elokuu",
                                                  "Syyskuu",  "Lokakuu",   "Marraskuu", "Joulukuu"};
  const Strokes s = q.eightBit ? Strokes{'\xB3', '\xC4', "\xDA\xC2\xBF", "\xC3\xC5\xB4", "\xC0\xC1\xD9"}
                               : Strokes{'!', '-', "+++", "+++", "+++"};
  const std::vector<std::string> lines = Lines(sheet);
  const int w = q.width;
  const size_t lineLength = static_cast<size_t>(7 * w + 1);
  Require(lines.size() >= 4, "the sheet has its title and grid");
  RequireEqual(lines[0], "", "the sheet begins with an empty line");
  const std::string_view name = (q.finnish ? kFinnish : kEnglish)[q.month - 1];
  RequireEqual(lines[1], std::string(static_cast<size_t>(7 * w / 2 - 5), ' ') + std::string(name) + " " +
                                   std::to_string(q.year), "the title");
  RequireEqual(lines[2], "", "an empty line stands between the title and the grid");

  const int days = fuzz::MonthLength(q.month, q.year);
  const int first = fuzz::WeekdayOfFirst(q.month, q.year);
  const int weeks = (first + days + 6) / 7;
  const size_t perWeek = 2 + static_cast<size_t>(q.blankLines);
  Require(lines.size() == 4 + perWeek * static_cast<size_t>(weeks), "the grid has a row for every week");
  for (size_t i = 3; i < lines.size(); ++i)
    Require(lines[i].size() == lineLength, "every grid line is 7 * width + 1 characters", lines[i]);
  RequireEqual(lines[3], Rule(s, s.top, w), "the top rule");
  RequireEqual(lines.back(), Rule(s, s.bottom, w), "the grid ends with the bottom rule");

  std::string blankRow;
  for (int col = 0; col < 7; ++col) blankRow += s.bar + std::string(static_cast<size_t>(w - 1), ' ');
  blankRow += s.bar;
  const std::string weekdays = q.finnish ? "SuMaTiKeToPeLa" : "SunMonTueWedThuFriSat";
  const size_t abbreviation = q.finnish ? 2 : 3;
  int day = 1 - first;
  for (int week = 0; week < weeks; ++week) {
    const size_t row = 4 + perWeek * static_cast<size_t>(week);
    std::string boxes;
    for (int col = 0; col < 7; ++col, ++day) {
      std::string box(1, s.bar);
      if (day >= 1 && day <= days)
        box += weekdays.substr(static_cast<size_t>(col) * abbreviation, abbreviation) + " " + std::to_string(day);
      boxes += box + std::string(static_cast<size_t>(w) - box.size(), ' ');
    }
    RequireEqual(lines[row], boxes + s.bar, "a week's line of day boxes");
    for (size_t b = 1; b <= static_cast<size_t>(q.blankLines); ++b)
      RequireEqual(lines[row + b], blankRow, "the blank lines inside the boxes");
    if (week + 1 < weeks) RequireEqual(lines[row + perWeek - 1], Rule(s, s.middle, w), "the rule between weeks");
  }
}

// The console is a terminal: what reaches it moves the cursor only by line
// ends, Backspace and Tab, whatever the command line held.
void CheckConsoleIsSafe(std::string_view bytes, bool utf8) {
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    const bool acts = b < 32 && b != '\r' && b != '\n' && b != '\a' && b != '\b' && b != '\t';
    Require(!acts && b != 127 && (utf8 || b < 128 || b >= 160), "no control code reaches the terminal", bytes);
  }
}

// Console text as the terminal gets it.
std::string OnTerminal(const std::string& cp437, bool utf8) { return RenderStreamText(cp437, 0x07, utf8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool utf8 = data[0] & 1;
  static constexpr StandardOutputIs kOutputs[] = {StandardOutputIs::Redirected, StandardOutputIs::Console,
                                                  StandardOutputIs::QueryFailed};
  const StandardOutputIs outputIs = kOutputs[(data[0] >> 1) % 3];
  const std::vector<std::string> params = fuzz::SplitParameters(fuzz::AsText(data + 1, size - 1), utf8);

  Recorder out, console, error;
  const SheetHost host = {out, console, error, kToday, outputIs, utf8};
  const int code = RunMongrid(params, host);
  Require(code == 0, "the exit code is 0");
  RequireEqual(error.text, "", "nothing goes to standard error while the console takes text");

  CheckConsoleIsSafe(console.text, utf8);
  const Request q = Expected(params);
  if (!q.sheet) {
    RequireEqual(out.text, "", "no sheet after a message or the help");
    RequireEqual(console.text, OnTerminal(q.console, utf8), "the console text");
    return 0;
  }
  std::string closing;
  if (outputIs == StandardOutputIs::Redirected) closing = "\r\nThe output has be written to the redirected distination\r\n";
  if (outputIs == StandardOutputIs::QueryFailed) closing = "Error in executing PIPEDOFN, The carry flag was set\r\n";
  RequireEqual(console.text, OnTerminal(q.console + closing, utf8), "the console text around a sheet");
  CheckSheet(FromTerminal(out.text, utf8), q);
  return 0;
}
