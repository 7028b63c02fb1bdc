#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(a.Service<Counter>().value, 0);
}

} // namespace
} // namespace vigil
