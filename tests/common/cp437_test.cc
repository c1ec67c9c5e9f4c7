#include "common/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, TerminalForms) {
  EXPECT_EQ(ForTerminal("\xB3\x84\xDB\xCD", true), "\u2502\u00E4\u2588\u2550");
  EXPECT_EQ(ForTerminal("\xB3\x84\xDB\xCD", false), "\xB3\x84\xDB\xCD");
  EXPECT_EQ(ForTerminal("a\r\n\a", true), "a\r\n\a");
}

TEST(Cp437, RoundTripsEveryHighCode) {
  for (int c = 128; c < 256; ++c) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c))), c);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign has no code
}

}  // namespace
