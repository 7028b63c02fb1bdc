/*
 * Checks how an event treats its list of listeners when that list changes while a raise is under
 * way, and what a copy takes over. Listeners record their calls in local variables, and the tests
 * compare these after each raise.
 */
#include "platform/scene/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

TEST(Event, RaisesInOrderAndSurvivesSelfRemovalDuringRaise)
{
    Event<int> event;
    std::vector<std::string> calls;
    // Declared ahead of its listener so the lambda can capture it by reference; it gets its real
    // value only when Add returns, before the first raise.
    EventConnection second = 0;
    event.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    second = event.Add([&](int v) {
        calls.push_back("b" + std::to_string(v));
        event.Remove(second); // detaches itself while being called
    });
    event.Add([&](int v) {
        calls.push_back("c" + std::to_string(v));
        event.Add([&](int w) { calls.push_back("late" + std::to_string(w)); }); // runs from the next raise
    });
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1"}));
    calls.clear();
    event.Raise(2);
    // The second raise runs c again, which adds another late listener, yet only the one from the
    // first raise is heard.
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "c2", "late2"}));
}

TEST(Event, RemovingALaterListenerSkipsItInTheSameRaise)
{
    Event<> event;
    int laterCalls = 0;
    EventConnection later = 0;
    event.Add([&] { event.Remove(later); });
    later = event.Add([&] { ++laterCalls; });
    event.Raise();
    EXPECT_EQ(laterCalls, 0);
    // The connection is already gone, so a second removal reports false.
    EXPECT_FALSE(event.Remove(later));
    EXPECT_FALSE(event.HasListeners() && laterCalls > 0);
}

TEST(Event, CopiesStartWithoutListeners)
{
    Event<> event;
    int calls = 0;
    event.Add([&] { ++calls; });
    Event<> copy = event;
    copy.Raise();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(copy.HasListeners());
    EXPECT_TRUE(event.HasListeners());
}

} // namespace
} // namespace vigil
