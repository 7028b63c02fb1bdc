/*
 * Checks how a Runtime keeps one service object for each type: created on first use or placed
 * explicitly, separate from those of other runtimes, and gone after BeginPlay. Find only looks, so
 * it can show that nothing exists, while Service creates what it does not find.
 */
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vigil
{
namespace
{

struct Counter
{
    int value = 0;
};

struct NeedsRuntime
{
    // A service type may take the Runtime in its constructor; the test checks that it gets the one
    // that was asked.
    explicit NeedsRuntime(Runtime& rt) : runtime(&rt) {}
    Runtime* runtime;
};

TEST(Services, CreatedOnFirstUsePerRuntimeAndDroppedWhenPlayBegins)
{
    Runtime a, b;
    EXPECT_EQ(a.GetServices().Find<Counter>(), nullptr);
    a.Service<Counter>().value = 5;
    EXPECT_EQ(a.Service<Counter>().value, 5);
    EXPECT_EQ(b.Service<Counter>().value, 0); // no state shared between runtimes
    EXPECT_EQ(a.Service<NeedsRuntime>().runtime, &a);
    a.BeginPlay();
    EXPECT_EQ(a.GetServices().Find<Counter>(), nullptr);
    // A new object, so the 5 stored before BeginPlay is gone.
    EXPECT_EQ(a.Service<Counter>().value, 0);
}

struct Named
{
    Named(std::string n, int v) : name(std::move(n)), value(v) {}
    std::string name;
    int value;
};

TEST(Services, EmplacedReplacesAndIsDroppedWhenPlayBegins)
{
    Runtime runtime;
    EXPECT_EQ(runtime.GetServices().Find<Named>(), nullptr);
    runtime.GetServices().Emplace<Named>("a", 1);
    Named& second = runtime.GetServices().Emplace<Named>("b", 2);
    // The second object has taken the place of the first, so Find returns its address.
    EXPECT_EQ(runtime.GetServices().Find<Named>(), &second);
    EXPECT_EQ(second.name, "b");
    runtime.BeginPlay();
    EXPECT_EQ(runtime.GetServices().Find<Named>(), nullptr);
}

} // namespace
} // namespace vigil
