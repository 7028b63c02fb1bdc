/*
 * Gives physics tests a runtime with a recording log, along with helpers that build a scene and
 * read queries back as object names. A test creates objects, gives them colliders, and then
 * queries World() directly or through HitNames and FirstHit. The log is shared by the whole test:
 * one error line written at any point after construction fails it in TearDown.
 */
#pragma once
// A runtime with helpers that place colliders the way a level would.
#include "platform/app/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{

// Checks each component on its own, so the two points may lie up to about 1.7 times tol apart.
inline void ExpectVecNear(Vec3 actual, Vec3 expected, float tol = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

class PhysicsFixture : public ::testing::Test
{
protected:
    PhysicsFixture() { runtime.GetLog().SetSink(&log); }
    // Any error line means the backend misused Embree.
    void TearDown() override { EXPECT_EQ(log.Count(LogLevel::Error), 0u); }

    PhysicsWorld& World() { return runtime.Service<PhysicsWorld>(); }
    Scene& GetScene() { return runtime.GetScene(); }

    // The position is in world space for a root object but relative to the parent when one is
    // given.
    SceneObject& Object(const std::string& name, Vec3 position, int layer = 0, SceneObject* parent = nullptr)
    {
        SceneObject& o = runtime.GetScene().CreateObject(name, parent);
        o.SetLayer(layer);
        if (parent != nullptr)
            o.SetLocalPosition(position);
        else
            o.SetPosition(position);
        return o;
    }

    BoxCollider& Box(SceneObject& o, Vec3 size = Vec3::One(), bool trigger = false)
    {
        return o.AddConfiguredComponent<BoxCollider>([&](BoxCollider& b) {
            b.m_Size = size;
            b.m_IsTrigger = trigger;
        });
    }
    SceneObject& BoxAt(const std::string& name, Vec3 position, Vec3 size = Vec3::One(), int layer = 0)
    {
        SceneObject& o = Object(name, position, layer);
        Box(o, size);
        return o;
    }
    SphereCollider& Sphere(SceneObject& o, float radius, bool trigger = false)
    {
        return o.AddConfiguredComponent<SphereCollider>([&](SphereCollider& s) {
            s.m_Radius = radius;
            s.m_IsTrigger = trigger;
        });
    }
    // The height runs from tip to tip, caps included: height 4 with direction 2 puts the tips 2
    // from the centre along z.
    CapsuleCollider& Capsule(SceneObject& o, float radius, float height, int direction)
    {
        return o.AddConfiguredComponent<CapsuleCollider>([&](CapsuleCollider& c) {
            c.m_Radius = radius;
            c.m_Height = height;
            c.m_Direction = direction;
        });
    }
    // A unit quad in the local xy plane whose front faces -z (towards a viewer looking along +z).
    MeshCollider& Quad(SceneObject& o)
    {
        return o.AddConfiguredComponent<MeshCollider>([](MeshCollider& m) {
            // The order of the corners decides the front: the edges 0-1 and 0-2 have a cross
            // product along -z. The two triangles share the diagonal from corner 0 to corner 2.
            m.m_Vertices = {{-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}};
            m.m_Indices = {0, 1, 2, 0, 2, 3};
        });
    }

    // Names of the objects hit along a ray, nearest first.
    std::vector<std::string> HitNames(Vec3 origin, Vec3 direction, float maxDistance = 1000.0f,
                                      std::uint32_t mask = DEFAULT_RAYCAST_LAYERS,
                                      TriggerQuery triggers = TriggerQuery::Collide)
    {
        // At most 32 hits are returned, so a test with more colliders on one ray needs its own
        // buffer.
        RaycastHit hits[32];
        const int n = World().RaycastAll(origin, direction, maxDistance, hits, 32, mask, triggers);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back(hits[i].object->GetName());
        return names;
    }

    // Name of the nearest object hit, or "" for none.
    std::string FirstHit(Vec3 origin, Vec3 direction, float maxDistance = 1000.0f,
                         std::uint32_t mask = DEFAULT_RAYCAST_LAYERS, TriggerQuery triggers = TriggerQuery::Collide)
    {
        // Read only after Raycast has returned true.
        RaycastHit hit;
        return World().Raycast(origin, direction, maxDistance, &hit, mask, triggers) ? hit.object->GetName() : "";
    }

    // Declared before the runtime so that it is destroyed after it: the runtime holds a pointer to
    // this sink and may log while shutting down.
    RecordingLogSink log;
    Runtime runtime;
};

} // namespace vigil
