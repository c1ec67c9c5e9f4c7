#include "common/number.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConvertNumber, Table) {
  struct Case { std::string text; bool ok; int32_t value; int errorPos; };
  const Case cases[] = {
      {"12", true, 12, 0},
      {"  12", true, 12, 0},
      {"+7", true, 7, 0},
      {"-1", true, -1, 0},
      {"07", true, 7, 0},
      {"$10", true, 16, 0},
      {"$fF", true, 255, 0},
      {"-$10", true, -16, 0},
      {"2147483647", true, 2147483647, 0},
      {"-2147483648", true, INT32_MIN, 0},
      {"", false, 0, 1},
      {"-", false, 0, 2},
      {"$", false, 0, 2},
      {"+$", false, 0, 3},
      {"   ", false, 0, 4},
      {"1x", false, 0, 2},
      {"x", false, 0, 1},
      {"12 ", false, 0, 3},  // a trailing blank is an error
      {"1 2", false, 0, 2},
      {"$1g", false, 0, 3},
      {"1.5", false, 0, 2},
      {"2147483648", false, 0, 10},   // fails at the digit that overflows
      {"-2147483649", false, 0, 11},
      {"99999999999", false, 0, 10},
  };
  for (const auto& c : cases) {
    const NumberResult r = ConvertNumber(c.text);
    EXPECT_EQ(r.ok, c.ok) << '"' << c.text << '"';
    if (c.ok)
      EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    else
      EXPECT_EQ(r.errorPos, c.errorPos) << '"' << c.text << '"';
  }
}

}  // namespace
