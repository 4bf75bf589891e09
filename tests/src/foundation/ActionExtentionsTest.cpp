/*
 * Checks that SafeInvoke takes an event by reference or by pointer, stays silent for an empty
 * event and a null pointer, and otherwise hands its arguments to the subscribers in the order they
 * were added.
 */
#include "src/foundation/ActionExtentions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/LogCapture.h"

namespace curbside {
namespace {

TEST(ActionExtentions, EventWithoutSubscribersDoesNothing) {
    engine::LogCapture log;
    engine::Event<> none;
    engine::Event<float> one;
    engine::Event<int, std::string> two;
    ActionExtentions::SafeInvoke(none);
    ActionExtentions::SafeInvoke(one, 1.0);
    ActionExtentions::SafeInvoke(two, 1, "x");
    ActionExtentions::SafeInvoke(static_cast<engine::Event<>*>(nullptr));
    EXPECT_TRUE(log.lines().empty());
}

TEST(ActionExtentions, SubscribersRunInOrderWithArguments) {
    std::vector<std::string> calls;
    engine::Event<int, float> e;
    e += [&](int a, float b) { calls.push_back("first " + std::to_string(a) + " " + std::to_string(b)); };
    e += [&](int a, float) { calls.push_back("second " + std::to_string(a)); };
    ActionExtentions::SafeInvoke(e, 3, 0.5f);
    // The pointer form must reach the same two subscribers; the new arguments 4 and 1.5 tell its
    // entries from those of the call above.
    ActionExtentions::SafeInvoke(&e, 4, 1.5f);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first 3 0.500000", "second 3", "first 4 1.500000", "second 4"}));
}

}  // namespace
}  // namespace curbside
