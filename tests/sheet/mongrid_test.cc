#include "sheet/mongrid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sheet_fakes.h"
#include "tests/support/texts.h"

namespace {

const std::string& kBanner = test_texts::kSheetBanner;

std::string Golden(const char* name) {
  std::ifstream in(std::string(SHEET_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What follows the sheet on the console depends on what standard output is.
TEST(MongridFlow, EndingByStandardOutput) {
  struct Case {
    StandardOutputIs is;
    std::string after;
  };
  const Case cases[] = {
      {StandardOutputIs::Redirected, "\r\nThe output has be written to the redirected distination\r\n"},
      {StandardOutputIs::Console, ""},
      {StandardOutputIs::QueryFailed, "Error in executing PIPEDOFN, The carry flag was set\r\n"},
  };
  for (const Case& c : cases) {
    SheetRun run;
    run.standardOutputIs = c.is;
    EXPECT_EQ(run.Run({"/7", "7", "1994"}), 0);
    EXPECT_EQ(run.out.text, Golden("july1994_7bit.txt"));
    EXPECT_EQ(run.console.text, kBanner + c.after);
    // The banner stands before the sheet, the sheet before what follows it.
    ASSERT_FALSE(run.log.entries.empty());
    EXPECT_EQ(run.log.entries.front().device, "console");
    std::string consoleBefore;
    for (const auto& e : run.log.entries) {
      if (e.device == "stdout") break;
      consoleBefore += e.bytes;
    }
    EXPECT_EQ(consoleBefore, kBanner);
  }
}

TEST(MongridFlow, CurrentMonthByDefault) {
  SheetRun run;
  run.today = {2015, 2, 10};
  EXPECT_EQ(run.Run({}), 0);
  EXPECT_EQ(run.out.text.substr(0, 2 + 33 + 13), "\r\n" + std::string(33, ' ') + "February 2015");
  SheetRun monthOnly;
  monthOnly.today = {2015, 2, 10};
  monthOnly.Run({"jul"});
  EXPECT_EQ(monthOnly.out.text.substr(35, 9), "July 2015");
}

TEST(MongridFlow, Utf8OnBothChannels) {
  SheetRun run;
  run.charset = Charset{};
  run.Run({"/b0", "/w7", "/f", "7", "1994"});
  const std::string title = "\r\n" + std::string(19, ' ') + "Heinäkuu 1994\r\n";
  EXPECT_EQ(run.out.text.substr(0, title.size()), title);
  EXPECT_NE(run.out.text.find("\r\n└──────┴"), std::string::npos);
  SheetRun help;
  help.charset = Charset{};
  help.Run({"/?"});
  EXPECT_NE(help.console.text.find("           └─ display the Help screen\r\n"), std::string::npos);
}

}  // namespace
