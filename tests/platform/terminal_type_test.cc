#include "platform/linux/terminal_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A compiled entry by hand: header, names, no booleans or numbers, and
// string offsets up to cup's, which is `cupOffset`.
std::string Entry(int magic, int cupOffset) {
  std::string e;
  const auto put = [&](int v) {
    e += static_cast<char>(v & 0xFF);
    e += static_cast<char>((v >> 8) & 0xFF);
  };
  const std::string names = "test|a test terminal";
  for (const int v : {magic, static_cast<int>(names.size() + 1), 0, 1, 11, 4}) put(v);
  e += names;
  e += '\0';
  if (e.size() % 2) e += '\0';
  put(80);  // one number, two or four bytes wide
  if (magic == 01036) put(0);
  for (int i = 0; i < 10; ++i) put(-1);
  put(cupOffset);
  e += "x\0\0\0";
  return e;
}

TEST(TerminalType, CursorAddressingInAnEntry) {
  EXPECT_TRUE(TerminfoPlacesCursor(Entry(0432, 0)));
  EXPECT_TRUE(TerminfoPlacesCursor(Entry(01036, 0)));
  EXPECT_FALSE(TerminfoPlacesCursor(Entry(0432, -1)));  // absent
  EXPECT_FALSE(TerminfoPlacesCursor(Entry(0432, -2)));  // cancelled
  EXPECT_FALSE(TerminfoPlacesCursor(Entry(0777, 0)));   // no entry
  EXPECT_FALSE(TerminfoPlacesCursor(Entry(0432, 0).substr(0, 30)));
  EXPECT_FALSE(TerminfoPlacesCursor(""));
  // The system's own entries, where installed.
  const std::string dumb = ReadFile("/lib/terminfo/d/dumb");
  const std::string xterm = ReadFile("/lib/terminfo/x/xterm");
  if (!dumb.empty()) {
    EXPECT_FALSE(TerminfoPlacesCursor(dumb));
  }
  if (!xterm.empty()) {
    EXPECT_TRUE(TerminfoPlacesCursor(xterm));
  }
}

// Unset, empty and dumb never draw a screen; a type whose entry lacks cursor
// addressing does not either; an unknown type is not refused.
TEST(TerminalType, WhyNoFullScreen) {
  const ScratchDir scratch("terminfo");
  const std::string& dir = scratch.Path();
  ASSERT_EQ(system(("mkdir -p " + dir + "/n " + dir + "/c").c_str()), 0);
  std::ofstream(dir + "/n/nocursor", std::ios::binary) << Entry(0432, -1);
  std::ofstream(dir + "/c/cursor", std::ios::binary) << Entry(0432, 0);
  setenv("TERMINFO", dir.c_str(), 1);
  EXPECT_NE(WhyNoFullScreen(nullptr), "");
  EXPECT_NE(WhyNoFullScreen(""), "");
  EXPECT_EQ(WhyNoFullScreen("dumb"), "TERM is dumb: this terminal cannot place the cursor");
  EXPECT_EQ(WhyNoFullScreen("nocursor"), "TERM is nocursor: this terminal cannot place the cursor");
  EXPECT_EQ(WhyNoFullScreen("cursor"), "");
  EXPECT_EQ(WhyNoFullScreen("no-such-terminal-type"), "");
  EXPECT_EQ(WhyNoFullScreen("../n/nocursor"), "");
  unsetenv("TERMINFO");
}

}  // namespace
