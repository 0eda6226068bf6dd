/*
 * Tests the ending-action registry: actions run newest first and at most once per ending,
 * destroyed registrations are gone, a nested call from inside an action runs nothing, and a
 * registration can end while a newer one is still in place.
 */
#include "platform/runtime/ending.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace mp {
namespace {

TEST(EndingActionTest, RunNewestFirstOnceAndOnlyWhileRegistered) {
    std::string ran;
    {
        EndingAction outer([&] { ran += "outer;"; });
        // Made after outer, so inner is the newest registration and runs first.
        auto inner = std::make_unique<EndingAction>([&] { ran += "inner;"; });
        runEndingActions();
        EXPECT_EQ(ran, "inner;outer;");
        runEndingActions();  // each runs once per ending
        EXPECT_EQ(ran, "inner;outer;");
    }
    EndingAction later([&] { ran += "later;"; });
    runEndingActions();  // the ended registrations are gone
    EXPECT_EQ(ran, "inner;outer;later;");
}

TEST(EndingActionTest, AnActionThatEndsTheProgramAgainDoesNotRestartTheActions) {
    int runs = 0;
    // The action starts the ending again from inside itself; the nested call must run nothing, so
    // runs stays 1 and nothing recurses.
    EndingAction again([&] { ++runs; runEndingActions(); });
    runEndingActions();
    EXPECT_EQ(runs, 1);
}

TEST(EndingActionTest, ARegistrationEndedOutOfOrderLeavesTheOthers) {
    std::string ran;
    auto first = std::make_unique<EndingAction>([&] { ran += "first;"; });
    EndingAction second([&] { ran += "second;"; });
    // The older registration ends while the newer one lives, so it must leave from behind second
    // and keep second registered.
    first.reset();
    runEndingActions();
    EXPECT_EQ(ran, "second;");
}

}  // namespace
}  // namespace mp
