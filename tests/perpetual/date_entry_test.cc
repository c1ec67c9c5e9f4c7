// The date entry: which typed lines are dates, the one message each rejected
// line gets, and how the dialogue shows it.
#include <gtest/gtest.h>

#include <string>

#include "perpetual/dialogue.h"
#include "tests/perpetual/vuosiko_fixture.h"

namespace vuosiko {
namespace {

using testing::Cp437;
using testing::FakeVuosiko;

const std::string kExample = "kirjoita esimerkiksi 241287 tai 24121987 tai 100888";
const std::string kLength = "VIRHE PITUUDESSA, " + kExample;
const std::string kNumbers = "VIRHE NUMEROISSA, " + kExample;
const std::string kMonth = "OLEMATON KUUKAUSI";
const std::string kUpper = Cp437("VUOSIKO PÄÄTTYY VUODEN 3999 MARRASKUUHUN");
const std::string kLower = "VUOSIKO ALKAA VUODESTA 1000";
std::string Days(const char* n) { return Cp437(std::string("KYSEISESSÄ KUUSSA ON VAIN ") + n + " PÄIVÄÄ"); }

TEST(CheckDate, AcceptedLines) {
  const struct {
    const char* line;
    CalendarDate date;
  } cases[] = {
      {"241287", {1987, 12, 24}},   {"24121987", {1987, 12, 24}}, {"100888", {1988, 8, 10}},
      {"010100", {1900, 1, 1}},     {"311299", {1999, 12, 31}},   {"2.1287", {1987, 12, 2}},
      {"+1121987", {1987, 12, 1}},  {"01+21987", {1987, 2, 1}},   {"241.1987", {1987, 1, 24}},
      {"30113999", {3999, 11, 30}}, {"01011000", {1000, 1, 1}},   {"29022000", {2000, 2, 29}},
      {"29021996", {1996, 2, 29}},  {"31011987", {1987, 1, 31}},
  };
  for (const auto& c : cases) {
    const DateCheck check = CheckDate(c.line);
    EXPECT_EQ(check.message, "") << c.line;
    EXPECT_EQ(check.date.year, c.date.year) << c.line;
    EXPECT_EQ(check.date.month, c.date.month) << c.line;
    EXPECT_EQ(check.date.day, c.date.day) << c.line;
  }
}

// Each check runs only when the earlier ones passed: exactly one message.
TEST(CheckDate, RefusedLinesGetTheFirstFailingCheck) {
  const struct {
    std::string line;
    std::string message;
  } cases[] = {
      {"", kLength},
      {"2412987", kLength},
      {" 241287", kLength},
      {"241287 ", kLength},
      {"2412198", kLength},
      {"241219877", kLength},
      {"24.12.87", kNumbers},  // 8 characters, but "24", ".1", "2.87"
      {"00121987", kNumbers},
      {"24AB1987", kNumbers},
      {"24 21987", kNumbers},
      {"-1121987", kNumbers},
      {".5121987", kNumbers},  // day with a fraction
      {"2412.5.7", kNumbers},  // year with a fraction
      {"24.11987", kNumbers},  // month .1
      {"2412+-87", kNumbers},
      {"0013ABCD", kNumbers},  // numbers before the month
      {"01131987", kMonth},
      {"01001987", kMonth},
      {"01-11987", kMonth},
      {"01130999", kMonth},  // the month before the year limits
      {"01123999", kUpper},
      {"01014000", kUpper},
      {"01019999", kUpper},
      {"3.123999", kUpper},
      {"31120999", kLower},
      {"0101+999", kLower},
      {"01010000", kLower},
      {"0101-999", kLower},
      {"31024000", kUpper},  // the limits before the month's length
      {"29021900", Days("28")},
      {"29022100", Days("28")},
      {"30021996", Days("29")},
      {"31041987", Days("30")},
      {"310487", Days("30")},
      {"32011987", Days("31")},
      {"99129999", kUpper},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckDate(c.line).message, c.message) << '"' << c.line << '"';
}

// Types each line with Enter at one virtual second apart.
void TypeLines(FakeVuosiko& v, const std::vector<std::string>& lines) {
  int64_t at = v.clock.micros;
  for (const std::string& line : lines) {
    at += kMicrosPerSecond;
    v.keys.Type(line + "\r", at);
  }
}

TEST(ReadDate, EachRefusedLineGetsBeepMessageAndPromptAgain) {
  FakeVuosiko v;
  v.EnterWorkingWindow();
  TypeLines(v, {"2412987", "01131987", "29021900", "24121987"});
  const CalendarDate d = ReadDate(v.con);
  EXPECT_EQ(d.year, 1987);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 24);

  const std::string prompt = Cp437("ANNA PÄIVÄMÄÄRÄ: PPKKVV(VV)? ");
  const std::string rows[] = {
      prompt + "2412987", kLength,          prompt + "01131987", kMonth,
      prompt + "29021900", Days("28"), prompt + "24121987", "",
  };
  for (int r = 0; r < 8; ++r) EXPECT_EQ(RowText(v.con.screen, 6 + r), rows[r]) << "window row " << r + 1;
  EXPECT_EQ(WhereX(v.con.screen), 1);
  EXPECT_EQ(WhereY(v.con.screen), 8);

  // One bell per refused line, each sounded when the next prompt waits for keys.
  v.con.Present();
  EXPECT_EQ(v.terminal.bells, 3);
  EXPECT_EQ(v.keys.KeysLeft(), 0u);
}

TEST(ReadDate, BellSoundsBeforeTheUserTypesAgain) {
  FakeVuosiko v;
  v.EnterWorkingWindow();
  TypeLines(v, {"x", "241287"});
  ReadDate(v.con);
  // The screen was shown with the bell while the second line was being typed.
  EXPECT_EQ(v.terminal.bells, 1);
}

TEST(ReadDate, EditedLineCountsAsTyped) {
  FakeVuosiko v;
  v.EnterWorkingWindow();
  // A wrong start cleared with Esc, a wrong digit removed with Backspace.
  v.keys.Type("99", 1);
  v.keys.Press(kKeyEsc, 2);
  v.keys.Type("24121889", 3);
  v.keys.Press(kKeyBackspace, 4);
  v.keys.Type("7\r", 5);
  const CalendarDate d = ReadDate(v.con);
  EXPECT_EQ(d.day, 24);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.year, 1887);
  EXPECT_EQ(v.terminal.bells, 0);
}

// The line editor takes 126 characters; the line is refused as too long and
// the dialogue goes on below the two rows of echo.
TEST(ReadDate, LongLines) {
  FakeVuosiko v;
  v.EnterWorkingWindow();
  TypeLines(v, {std::string(140, '1'), "01011000"});
  const CalendarDate d = ReadDate(v.con);
  EXPECT_EQ(d.year, 1000);
  // 29 characters of prompt and 126 echoed characters take two rows; the message follows.
  EXPECT_EQ(RowText(v.con.screen, 7), std::string(75, '1'));
  EXPECT_EQ(RowText(v.con.screen, 8), kLength);
}

TEST(ReadDate, LettersBeyondAsciiAreRefusedNotBroken) {
  FakeVuosiko v;
  v.EnterWorkingWindow();
  TypeLines(v, {Cp437("2412198ä"), Cp437("ä"), "241287"});
  ReadDate(v.con);
  EXPECT_EQ(RowText(v.con.screen, 7), kNumbers);
  EXPECT_EQ(RowText(v.con.screen, 9), kLength);
}

}  // namespace
}  // namespace vuosiko
