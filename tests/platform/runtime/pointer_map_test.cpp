#include "platform/runtime/PointerMap.h"
#include "platform/runtime/Random.h"

#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

namespace vigil
{
namespace
{

// Many random sets and erases, checked against the standard map: the probing runs that erasing
// shifts back must never lose or duplicate a key.
TEST(PointerMap, AgreesWithAStandardMapThroughManyInsertsAndErases)
{
    std::vector<int> storage(500);
    Random random(7);
    PointerMap<int> map;
    std::unordered_map<const int*, std::size_t> expected;
    for (int step = 0; step < 20000; ++step)
    {
        const int* key = &storage[static_cast<std::size_t>(random.Range(0, 500))];
        if (random.Value() < 0.55f)
        {
            map.Set(key, static_cast<std::size_t>(step));
            expected[key] = static_cast<std::size_t>(step);
        }
        else
        {
            EXPECT_EQ(map.Erase(key), expected.erase(key) == 1);
        }
        if (step % 500 == 0)
            for (const int& k : storage)
            {
                const auto it = expected.find(&k);
                const std::size_t* found = map.Find(&k);
                ASSERT_EQ(found != nullptr, it != expected.end());
                if (found != nullptr)
                {
                    EXPECT_EQ(*found, it->second);
                }
            }
    }
    EXPECT_EQ(map.Size(), expected.size());
    EXPECT_EQ(map.Find(nullptr), nullptr);
}

} // namespace
} // namespace vigil
