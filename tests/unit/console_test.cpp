#include <gtest/gtest.h>

#include "harness.h"
#include "ui/console.h"

using namespace ternok;
using namespace ternok::test;

TEST(Console, Placeholder) {
    Fresh();
    con::cprintf("ab");
    EXPECT_EQ(Row(1, 1, 3), "ab ");
}
