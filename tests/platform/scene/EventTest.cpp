// Event: add and remove by token or identity, and changes made while it is
// being invoked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Event.h"

using platform::Event;
using platform::EventToken;

TEST(Event, ChangesDuringInvokeApplyFromTheNextInvoke) {
    Event<int> event;
    std::vector<std::string> calls;
    // The handlers capture these by reference, because a token is known only after Add has
    // returned. They must therefore be assigned before the first Invoke.
    EventToken self = 0, later = 0;
    self = event.Add([&](int v) {
        calls.push_back("self " + std::to_string(v));
        event.Remove(self);
        event.Remove(later);
        // Added during Invoke(1) but first called by Invoke(2), hence "added 2" and no "added 1".
        event.Add([&](int w) { calls.push_back("added " + std::to_string(w)); });
    });
    later = event.Add([&](int v) { calls.push_back("later " + std::to_string(v)); });

    event.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self 1", "later 1"}))
        << "the call runs the handlers as they stood when it began";
    calls.clear();
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"added 2"}));
}

TEST(Event, RemoveByIdentityTakesTheLastSubscriptionOfThatListener) {
    Event<> event;
    std::string order;
    int listenerA = 0, listenerB = 0;
    event.Add(&listenerA, [&] { order += "a1 "; });
    event.Add(&listenerB, [&] { order += "b "; });
    event.Add(&listenerA, [&] { order += "a2 "; });
    // Takes one subscription per call, newest first: a2 goes now, a1 on the second call, and the
    // third finds none and returns false.
    EXPECT_TRUE(event.Remove(&listenerA));
    event.Invoke();
    EXPECT_EQ(order, "a1 b ");
    EXPECT_TRUE(event.Remove(&listenerA));
    EXPECT_FALSE(event.Remove(&listenerA));
    // The cast selects the overload that takes an identity. A null identity or an unknown token
    // removes nothing, so listenerB's handler is the one left to count.
    EXPECT_FALSE(event.Remove(static_cast<const void*>(nullptr)));
    EXPECT_FALSE(event.Remove(EventToken{12345}));
    EXPECT_EQ(event.size(), 1u);
    event.Clear();
    EXPECT_TRUE(event.empty());
    event.Invoke();  // nothing to call
    // Token 0 therefore means that nothing was subscribed.
    EXPECT_EQ(event.Add(nullptr), 0u) << "an empty handler is not added";
}
