/*
 * Handlers append short marks to a local list, and the order of the marks shows which subscribers
 * ran and when. The simple cases cover order, tokens and owners; the later ones change, clear or
 * destroy the event while it is walking its subscribers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {
namespace {

using V = std::vector<std::string>;

TEST(Events, SubscribersRunInSubscriptionOrderWithTheArguments) {
    Event<int, const std::string&> e;
    V seen;
    e.Subscribe([&](int i, const std::string& s) { seen.push_back("a" + std::to_string(i) + s); });
    e += [&](int i, const std::string& s) { seen.push_back("b" + std::to_string(i) + s); };
    e.SafeInvoke(1, "x");
    e.Invoke(2, "y");
    EXPECT_EQ(seen, (V{"a1x", "b1x", "a2y", "b2y"}));
    EXPECT_EQ(e.subscriberCount(), 2);
}

TEST(Events, SafeInvokeWithoutSubscribersDoesNothing) {
    Event<> e;
    e.SafeInvoke();
    EXPECT_TRUE(e.empty());
    // Token 0 stands for no subscription, and Unsubscribe(0) accordingly returns false.
    EXPECT_EQ(e.Subscribe(nullptr), 0u);  // an empty handler is not a subscriber
    EXPECT_TRUE(e.empty());
}

TEST(Events, UnsubscribeByTokenAndByOwner) {
    Event<> e;
    V seen;
    int ownerA = 0, ownerB = 0;
    // The owner is just an address to match on, so the two ints serve only to be distinct.
    EventToken t1 = e.Subscribe([&] { seen.push_back("1"); }, &ownerA);
    e.Subscribe([&] { seen.push_back("2"); }, &ownerB);
    e.Subscribe([&] { seen.push_back("3"); }, &ownerA);
    EXPECT_TRUE(e.Unsubscribe(t1));
    EXPECT_FALSE(e.Unsubscribe(t1));
    EXPECT_FALSE(e.Unsubscribe(0));
    e.SafeInvoke();
    EXPECT_EQ(seen, (V{"2", "3"}));
    e.UnsubscribeOwner(&ownerA);
    seen.clear();
    e.SafeInvoke();
    EXPECT_EQ(seen, (V{"2"}));
}

// The walk survives subscribers that remove themselves, remove ones still to come, or add new ones.
TEST(Events, ChangesDuringInvocation) {
    Event<> e;
    V seen;
    // The handlers capture both tokens by reference and read them when they run. This matters for
    // later, which is assigned only after the handler that uses it has been subscribed.
    EventToken self = 0, later = 0;
    self = e.Subscribe([&] {
        seen.push_back("self");
        e.Unsubscribe(self);
    });
    e.Subscribe([&] {
        seen.push_back("remover");
        e.Unsubscribe(later);
        e.Subscribe([&] { seen.push_back("added"); });
    });
    later = e.Subscribe([&] { seen.push_back("later"); });
    e.Subscribe([&] { seen.push_back("last"); });
    e.SafeInvoke();
    EXPECT_EQ(seen, (V{"self", "remover", "last"}));  // the added one waits for the next call
    seen.clear();
    e.SafeInvoke();
    // The one added now waits again; the one added last time runs.
    EXPECT_EQ(seen, (V{"remover", "last", "added"}));
    // The second call finds later already gone and adds another handler, which leaves remover,
    // last and two added ones.
    EXPECT_EQ(e.subscriberCount(), 4);
}

TEST(Events, NestedInvocationAndClearInsideAHandler) {
    Event<int> e;
    V seen;
    // The depth argument tells the walks apart. a0 starts the inner walk, which runs through a1,
    // b1 and c1; then b0 clears the event, so the outer walk stops and c0 never appears.
    e.Subscribe([&](int depth) {
        seen.push_back("a" + std::to_string(depth));
        if (depth == 0)
            e.Invoke(1);
    });
    e.Subscribe([&](int depth) {
        seen.push_back("b" + std::to_string(depth));
        if (depth == 0)
            e.Clear();
    });
    e.Subscribe([&](int depth) { seen.push_back("c" + std::to_string(depth)); });
    e.SafeInvoke(0);
    EXPECT_EQ(seen, (V{"a0", "a1", "b1", "c1", "b0"}));
    EXPECT_TRUE(e.empty());
}

TEST(Events, HandlerMayDestroyTheEventItRunsFrom) {
    auto e = std::make_unique<Event<>>();
    V seen;
    bool nested = false;
    e->Subscribe([&] {
        seen.push_back("first");
        if (nested)
            return;
        // Set before the call, because the inner walk enters this same handler again and would
        // otherwise recurse without end.
        nested = true;
        e->Invoke();  // nested, then the owner goes away inside it
    });
    e->Subscribe([&] {
        seen.push_back("second");
        e.reset();
    });
    e->Subscribe([&] { seen.push_back("never"); });
    // Two walks are in progress when the event is destroyed. Neither may touch it afterwards: the
    // inner one must not reach "never", and the outer one must not go on once "first" returns.
    e->SafeInvoke();
    EXPECT_EQ(seen, (V{"first", "first", "second"}));  // the inner walk ended at the reset
    EXPECT_EQ(e, nullptr);
}

TEST(Events, CopyingAnObjectDoesNotCopyItsListeners) {
    Event<> e;
    int calls = 0;
    e += [&] { ++calls; };
    Event<> copy = e;
    copy.SafeInvoke();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace engine
