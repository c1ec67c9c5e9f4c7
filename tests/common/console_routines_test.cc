#include "common/console_routines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StringOut : TextOut {
  std::string text;
  int writes = 0;
  void Write(std::string_view s) override {
    text.append(s);
    ++writes;
  }
};

TEST(ConsoleRoutines, LowerCaseStrChangesOnlyAsciiCapitals) {
  EXPECT_EQ(LowerCaseStr("/B12"), "/b12");
  EXPECT_EQ(LowerCaseStr("/W"), "/w");
  EXPECT_EQ(LowerCaseStr("\x8E\x90"), "\x8E\x90");  // Ä and É stay
  EXPECT_EQ(LowerCaseStr(""), "");
}

TEST(ConsoleRoutines, BannerLines) {
  StringOut sheet;
  WriteBanner(sheet, kSheetBanner, "MONthly GRIDs", "1.0a", "7-Jul-94");
  EXPECT_EQ(sheet.text, "\r\nMONthly GRIDs, (C) The Example Group. A. Example, (Ver. 1.0a) 7-Jul-94\r\n" +
                            std::string(author::kSheetAffiliation) + "\r\n");
  StringOut timer;
  WriteBanner(timer, kTimerBanner, "ZEROTimeR", "1.0", "Thu 11-Apr-2002");
  EXPECT_EQ(timer.text, "ZEROTimeR, (C) The Example Group. A. Example, (Ver. 1.0) Thu 11-Apr-2002\r\n" +
                            std::string(author::kTimerAffiliation) + "\r\n");
}

TEST(ConsoleRoutines, IdentityPieces) {
  EXPECT_EQ(AuthorName().size(), 10u);
  EXPECT_EQ(sizeof author::kRightsNotice, 23u);
  EXPECT_EQ(sizeof author::kShortRightsNotice, 19u);
  EXPECT_EQ(ContactLine(), "Internet email address: author@example.org  World Wide Web: http://www.example.org/");
  StringOut out;
  Beep(out);
  EXPECT_EQ(out.text, "\a");
}

}  // namespace
