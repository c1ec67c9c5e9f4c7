#include "common/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, TerminalForms) {
  EXPECT_EQ(ForTerminal("\xB3\x84\xDB\xCD", true), "\u2502\u00E4\u2588\u2550");
  EXPECT_EQ(ForTerminal("\xB3\x84\xDB\xCD", false), "\xB3\x84\xDB\xCD");
  EXPECT_EQ(ForTerminal("a\r\n\a", true), "a\r\n\a");
}

// The whole-text conversion agrees with encoding each character on its own,
// for every code and across the conversion's chunks of 1024 codes.
TEST(Cp437, TerminalFormOfEveryCodeAndLongTexts) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (const std::string& text : {all, std::string(3000, '\xB3'), all + std::string(1500, 'x') + all}) {
    std::string expected;
    for (const char c : text) AppendUtf8(expected, Cp437ToUnicode(static_cast<uint8_t>(c)));
    EXPECT_EQ(ForTerminal(text, true), expected) << text.size() << " codes";
  }
}

TEST(Cp437, RoundTripsEveryHighCode) {
  for (int c = 128; c < 256; ++c) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c))), c);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign has no code
}

// Parameters from a UTF-8 locale: each character one code, so that a message
// echoes them as they were typed and a caret stands under the right character.
TEST(Cp437, FromSystemText) {
  const struct {
    const char* label;
    std::string in;
    bool utf8;
    std::string out;
  } cases[] = {
      {"ascii", "/w12 Jul", true, "/w12 Jul"},
      {"letters and lines", "K\xC3\xA4ytt\xC3\xB6 \xE2\x94\x82\xE2\x96\x88", true, "K\x84ytt\x94 \xB3\xDB"},
      {"no code page 437 code", "\xE2\x82\xAC\xF0\x9F\x98\x80x", true, "\xFE\xFEx"},
      {"stray continuation bytes", "\x80\xBF" "a", true, "\xFE\xFE" "a"},
      {"cut short", "\xE2\x94" "a\xC3", true, "\xFE" "a\xFE"},
      {"overlong, surrogate, past Unicode", "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80", true, "\xFE\xFE\xFE\xFE\xFE"},
      {"bytes that start nothing", "\xF5\xFE\xFF", true, "\xFE\xFE\xFE"},
      {"other locales: bytes as they are", "\xC3\xA4\xFF\x80", false, "\xC3\xA4\xFF\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437FromSystem(c.in, c.utf8), c.out) << c.label;
}

}  // namespace
