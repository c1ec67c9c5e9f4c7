#include "platform/console.h"

#include <gtest/gtest.h>

#include "tests/support/fake_console.h"

namespace {

struct Rig : FakeConsole {
  Rig() : FakeConsole(0, CalendarDate{2024, 7, 1}) {}
};

// Text goes to the terminal's stream before the screen is taken over and after
// it is given back; in between it lands in the screen.
TEST(Console, TextGoesWhereTheScreenIs) {
  Rig r;
  r.con.Write("before");
  r.con.Enter(true);
  r.con.Write("inside");
  r.con.Present();
  r.con.Leave();
  r.con.WriteLn("after");
  EXPECT_EQ(r.terminal.stream, "beforeafter\r\n");
  EXPECT_EQ(r.terminal.shown.cells[0].ch, 'i');
  EXPECT_EQ(r.terminal.enters, 1);
  EXPECT_EQ(r.terminal.leaves, 1);
  EXPECT_FALSE(r.con.OnScreen());
}

// A bell written on the screen sounds once, with the next presentation.
TEST(Console, BellsSoundOnceWhenPresented) {
  Rig r;
  r.con.Enter(false);
  Beep(r.con);
  r.con.Write("x\ay");
  EXPECT_EQ(r.terminal.bells, 0);
  r.con.Present();
  EXPECT_EQ(r.terminal.bells, 2);
  r.con.Present();
  EXPECT_EQ(r.terminal.bells, 2);
  EXPECT_EQ(r.terminal.shown.cells[0].ch, 'x');
  EXPECT_EQ(r.terminal.shown.cells[1].ch, 'y');
}

}  // namespace
