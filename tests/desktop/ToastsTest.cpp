// The window's transient notes: how long they stay and how many at once.

#include <gtest/gtest.h>

#include "host/desktop/Toasts.h"

namespace {

using host::Toasts;

TEST(Toasts, StayForTheirTimeNewestLastAndAtMostThreeAtOnce) {
    Toasts toasts;
    toasts.show("mouse aim on", 10.0);
    toasts.show("aim sensitivity 1.25", 11.0);
    EXPECT_EQ(toasts.shown(11.5), (std::vector<std::string>{"mouse aim on", "aim sensitivity 1.25"}));
    // The first runs out 2.5 s after it came.
    EXPECT_EQ(toasts.shown(10.0 + Toasts::kSeconds), (std::vector<std::string>{"aim sensitivity 1.25"}));
    toasts.show("a", 12.0);
    toasts.show("b", 12.1);
    toasts.show("c", 12.2);
    EXPECT_EQ(toasts.shown(12.3), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(toasts.shown(20.0).empty());
}

}  // namespace
