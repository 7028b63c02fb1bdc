#pragma once
// A runtime and a registry of the platform's types, and a loader call that keeps the message.
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vigil::test
{

class LevelTest : public ::testing::Test
{
protected:
    LevelTest() { RegisterPlatformTypes(registry); }

    bool Load(std::string_view text, std::string_view label = "level.json")
    {
        error.clear();
        return LoadLevelText(runtime, text, label, registry, &error);
    }

    // Any object of the scene by name, active or not.
    SceneObject* Find(const std::string& name) { return runtime.GetScene().Find(name, true); }

    Runtime runtime{7};
    TypeRegistry registry;
    std::string error;
};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace vigil::test
