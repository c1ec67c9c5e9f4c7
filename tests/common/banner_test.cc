#include "common/banner.h"

#include <gtest/gtest.h>

#include <string>

#include "common/switches.h"
#include "tests/support/texts.h"

namespace {

using test_texts::StringOut;

TEST(Switches, LowerCaseStrChangesOnlyAsciiCapitals) {
  EXPECT_EQ(LowerCaseStr("/B12"), "/b12");
  EXPECT_EQ(LowerCaseStr("/W"), "/w");
  EXPECT_EQ(LowerCaseStr("\x8E\x90"), "\x8E\x90");  // Ä and É stay
  EXPECT_EQ(LowerCaseStr(""), "");
}

TEST(Banner, BannerLines) {
  StringOut sheet;
  WriteBanner(sheet, kSheetBanner, "MONthly GRIDs", "1.0a", "7-Jul-94");
  EXPECT_EQ(sheet.text, test_texts::kSheetBanner);
  StringOut timer;
  WriteBanner(timer, kTimerBanner, "ZEROTimeR", "1.0", "Thu 11-Apr-2002");
  EXPECT_EQ(timer.text, test_texts::kTimerBanner);
}

TEST(Banner, IdentityPieces) {
  EXPECT_EQ(AuthorName().size(), 10u);
  EXPECT_EQ(sizeof author::kRightsNotice, 23u);
  EXPECT_EQ(sizeof author::kShortRightsNotice, 19u);
  EXPECT_EQ(ContactLine(), test_texts::kContactLine);
  StringOut out;
  Beep(out);
  EXPECT_EQ(out.text, "\a");
}

}  // namespace
