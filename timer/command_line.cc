#include "timer/command_line.h"

#include "common/console_routines.h"
#include "common/number.h"
#include "common/program_exit.h"

namespace {

constexpr int kLightGreen = 10;

void LightGreen(Console& con) { SetTextColor(con.screen, kLightGreen); }

void WriteBannerAndContact(Console& con) {
  ConsoleOut out(con);
  WriteBanner(out, kTimerBanner, std::string(kTitle), std::string(kVersion), std::string(kDate));
  con.WriteLn(ContactLine());
}

// A message about the command line, then the usage, the beep and the end.
[[noreturn]] void SwitchError(Console& con, const std::string& message) {
  LightGreen(con);
  con.WriteLn();
  con.WriteLn(message);
  con.WriteLn();
  ShowUsage(con);
  con.Beep();
  throw ProgramExit{0};
}

[[noreturn]] void TimeArgError(Console& con, const std::string& message, const std::string& second = {}) {
  LightGreen(con);
  WriteBannerAndContact(con);
  con.WriteLn();
  con.WriteLn(message);
  if (!second.empty()) con.WriteLn(second);
  con.Beep();
  throw ProgramExit{0};
}

bool IsSwitch(const std::string& arg) { return !arg.empty() && arg[0] == '/'; }

}  // namespace

void ShowUsage(Console& con) {
  LightGreen(con);
  con.WriteLn("Usage:");
  con.WriteLn("ZEROTIK [minutes seconds] /mX");
  con.WriteLn("   Melody number X [1..4] \xC4\xD9");
}

void ShowHelp(Console& con) {
  LightGreen(con);
  con.WriteLn();
  WriteBannerAndContact(con);
  con.WriteLn();
  ShowUsage(con);
  con.WriteLn();
  con.WriteLn("A simple countdown timer. Selection of end sounds:");
  con.WriteLn(" /m1 = Straight alarm, ends itself (default)");
  con.WriteLn(" /m2 = Straight alarm, ends on <ESC> key");
  con.WriteLn(" /m3 = Ascending, ends on <ESC> key");
  con.WriteLn(" /m4 = Siren, ends on <ESC> key");
  throw ProgramExit{0};
}

void ParseSwitches(Console& con, const Args& args, int16_t& selection) {
  selection = 1;
  bool helpWanted = false;
  for (const std::string& arg : args) {
    const std::string s = LowerCaseStr(arg);
    if (!IsSwitch(s)) continue;
    const std::string name = s.substr(0, 2);
    bool valid = name == "/?" || name == "/m";
    NumberResult number;
    if (valid && s.size() > 2) {
      number = ConvertNumber(std::string_view(s).substr(2));
      valid = number.ok;
    }
    if (!valid) SwitchError(con, "Invalid switch " + arg);
    if (name == "/?") helpWanted = true;
    if (name == "/m" && s.size() > 2) {
      // Checked as read, so that no number beyond 16 bits wraps into the range.
      if (number.value < 1 || number.value > 4)
        SwitchError(con, "Selection /m" + std::to_string(number.value) + " out of range");
      selection = static_cast<int16_t>(number.value);
    }
  }
  if (helpWanted) ShowHelp(con);
}

void ParseTimeArgs(Console& con, const Args& args, uint16_t& minutes, uint16_t& seconds) {
  if (args.size() < 2) ShowHelp(con);
  for (const std::string& arg : args)
    if (arg == "?") ShowHelp(con);
  std::string texts[2] = {"0", "0"};
  size_t taken = 0;
  for (const std::string& arg : args)
    if (!IsSwitch(arg) && taken < 2) texts[taken++] = arg;
  int32_t values[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const NumberResult number = ConvertNumber(texts[i]);
    if (!number.ok)
      TimeArgError(con, "Error in parameter " + texts[i], std::string(number.errorPos + 18, ' ') + "^");
    if (number.value < 0 || number.value > 60)
      TimeArgError(con, "Parameter " + texts[i] + " out of range [0..60]");
    values[i] = number.value;
  }
  minutes = static_cast<uint16_t>(values[0]);
  seconds = static_cast<uint16_t>(values[1]);
}
