// When a console window closes with the program, it waits for a key first.
#include "console/closing.h"

#include <gtest/gtest.h>

namespace {

// The window closes with the program only when it is alone on the console
// and every stream is that console.
TEST(ConsoleClosing, WaitsOnlyWhenAloneOnTheConsoleWithAllThreeStreams) {
  EXPECT_TRUE(console_closes_with_program(1, true, true, true));
  EXPECT_FALSE(console_closes_with_program(2, true, true, true)) << "a shell shares the console";
  EXPECT_FALSE(console_closes_with_program(0, true, true, true)) << "no console at all";
  EXPECT_FALSE(console_closes_with_program(1, false, true, true)) << "input redirected";
  EXPECT_FALSE(console_closes_with_program(1, true, false, true)) << "output redirected";
  EXPECT_FALSE(console_closes_with_program(1, true, true, false)) << "errors redirected";
}

}  // namespace
