/*
 * Checks RaycastAny, which asks whether a ray hits some collider that a filter accepts, against
 * the same question worked out from RaycastAll. BuildLevel lays out one scene along +z, and Rays
 * and Everything supply the questions, each pairing a ray with an accepted name. The comparison
 * runs on the world and on DefaultAnyBackend, which uses the base class's RaycastAny. Further
 * tests look at which colliders reach the filter, at unusable arguments, and at many threads
 * asking at once.
 */
#include "physics_fixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace vigil
{
namespace
{

using Names = std::vector<std::string>;

// Every query passed on to the world but RaycastAny, which takes the base class's default.
class DefaultAnyBackend final : public PhysicsQuery
{
public:
    // Keeps a reference, so the world must outlive this object.
    explicit DefaultAnyBackend(PhysicsQuery& world) : m_World(world) {}

protected:
    int DoRaycastAll(Vec3 o, Vec3 d, float m, RaycastHit* hits, int capacity, std::uint32_t mask,
                     TriggerQuery triggers) override
    {
        return m_World.RaycastAll(o, d, m, hits, capacity, mask, triggers);
    }
    bool DoRaycast(Vec3 o, Vec3 d, float m, RaycastHit* hit, std::uint32_t mask, TriggerQuery triggers) override
    {
        return m_World.Raycast(o, d, m, hit, mask, triggers);
    }
    int DoOverlapSphere(Vec3 c, float r, Collider** out, int capacity, std::uint32_t mask,
                        TriggerQuery triggers) override
    {
        return m_World.OverlapSphere(c, r, out, capacity, mask, triggers);
    }

private:
    PhysicsQuery& m_World;
};

// Accepts the colliders of one named object (or none, for ""), and writes down every offer.
struct NamedFilter
{
    std::string accept;
    Names offered;

    // Static, with the filter passed through `context`, to fit the function pointer that HitFilter
    // takes. The name is noted before the decision, so rejected colliders are recorded too.
    static bool Call(void* context, const Collider& collider)
    {
        auto& f = *static_cast<NamedFilter*>(context);
        f.offered.push_back(collider.GetObject().GetName());
        return collider.GetObject().GetName() == f.accept;
    }
};

struct Ray
{
    const char* name;
    Vec3 origin;
    Vec3 dir;
    // Reaches past the whole level, whose last box ends at z = 35.5.
    float maxDistance = 100.0f;
    std::uint32_t mask = DEFAULT_RAYCAST_LAYERS;
    TriggerQuery triggers = TriggerQuery::Collide;
};

class RaycastAnyTest : public PhysicsFixture
{
protected:
    // A level along +z from the origin: static boxes, a trigger, a sphere, a capsule, a layer-2 box,
    // a front-facing quad, a back-facing quad, a mesh with two front faces on one ray; then, after
    // the first sync, two movers (the moving group) and a late box.
    void BuildLevel()
    {
        BoxAt("behind", {0, 0, -3});
        BoxAt("near", {0, 0, 3});
        Box(Object("trigger", {0, 0, 6}), {2, 2, 2}, true);
        Sphere(Object("ball", {0, 0, 9}), 0.5f);
        Capsule(Object("capsule", {0, 0, 12}), 0.3f, 2.0f, 0);
        BoxAt("hidden", {0, 0, 15}, Vec3::One(), 2);
        Quad(Object("front", {0, 0, 18}));
        SceneObject& back = Object("back", {0, 0, 21});
        Quad(back);
        back.SetRotation(Quat::Euler(0.0f, 180.0f, 0.0f));
        // The object stays at the origin and the distance is in the vertices: one quad at z = 24
        // and one at z = 26. A ray thus crosses two front faces of a single collider, which must
        // be offered once.
        Object("layers", {0, 0, 0}).AddConfiguredComponent<MeshCollider>([](MeshCollider& m) {
            m.m_Vertices = {{-1, -1, 24}, {-1, 1, 24}, {1, 1, 24}, {1, -1, 24},
                            {-1, -1, 26}, {-1, 1, 26}, {1, 1, 26}, {1, -1, 26}};
            m.m_Indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        });
        // The movers start off to the side at x = 30, so the first Sync takes them in where the
        // rays along the level do not pass.
        SceneObject& mover = BoxAt("mover", {30, 0, 0});
        SceneObject& swinger = Object("swinger", {30, 0, 5});
        Sphere(swinger, 0.5f);
        World().Sync();
        mover.SetPosition({0, 0, 29});
        swinger.SetPosition({0, 0, 32});
        BoxAt("late", {0, 0, 35});
        World().Sync();
        // The three are mover, swinger and late. ASSERT returns from the function it stands in,
        // which is why this helper returns void.
        ASSERT_EQ(World().GetStats().movingColliders, 3u);
    }

    // The offset of 0.1 and 0.2 keeps the straight rays off the x = y diagonal where a quad's two
    // triangles meet. The length 8.4 ends just before the ball, whose nearest point is at z = 8.5.
    static std::vector<Ray> Rays()
    {
        const float inf = std::numeric_limits<float>::infinity();
        return {
            {"along the level", {0.1f, 0.2f, 0}, {0, 0, 1}},
            {"triggers ignored", {0.1f, 0.2f, 0}, {0, 0, 1}, 100.0f, DEFAULT_RAYCAST_LAYERS, TriggerQuery::Ignore},
            {"every layer", {0.1f, 0.2f, 0}, {0, 0, 1}, inf, ALL_LAYERS},
            {"layer 2 only", {0.1f, 0.2f, 0}, {0, 0, 1}, 100.0f, LayerBit(2)},
            {"no layer", {0.1f, 0.2f, 0}, {0, 0, 1}, 100.0f, 0u},
            {"short of the ball", {0.1f, 0.2f, 0}, {0, 0, 1}, 8.4f},
            {"starting inside near", {0.1f, 0.2f, 3}, {0, 0, 1}},
            {"backwards from the end", {0.1f, 0.2f, 40}, {0, 0, -1}, inf, ALL_LAYERS},
            {"unnormalised and slanted", {0, 0.2f, 0}, {0.01f, 0, 2}, 50.0f},
            {"missing everything", {5, 5, 0}, {0, 0, 1}},
        };
    }

    // Must list the names used in BuildLevel. The empty name at the end matches no object, which
    // gives a filter that rejects everything.
    static Names Everything()
    {
        return {"behind", "near", "trigger", "ball", "capsule", "hidden", "front", "back", "layers",
                "mover",  "swinger", "late", ""};
    }
};

// What the filter would answer over RaycastAll's hits: the reference for any backend.
bool Reference(PhysicsQuery& q, const Ray& r, const std::string& accept, Names& hits)
{
    // Room for 64 hits against 12 colliders, so the reference is never cut short.
    RaycastHit buffer[64];
    const int n = q.RaycastAll(r.origin, r.dir, r.maxDistance, buffer, 64, r.mask, r.triggers);
    hits.clear();
    bool any = false;
    for (int i = 0; i < n; ++i)
    {
        hits.push_back(buffer[i].object->GetName());
        // Goes on after a match, because the callers also need the full list of hits.
        any = any || hits.back() == accept;
    }
    return any;
}

TEST_F(RaycastAnyTest, AgreesWithEveryHitThroughTheFilter)
{
    BuildLevel();
    DefaultAnyBackend fallback(World());
    for (const Ray& r : Rays())
    {
        for (const std::string& accept : Everything())
        {
            SCOPED_TRACE(std::string(r.name) + ", accepting '" + accept + "'");
            Names hits;
            const bool expected = Reference(World(), r, accept, hits);
            for (PhysicsQuery* q : {static_cast<PhysicsQuery*>(&World()), static_cast<PhysicsQuery*>(&fallback)})
            {
                // A new filter for each call, so the offers of one backend do not mix with those
                // of the other.
                NamedFilter filter{accept, {}};
                EXPECT_EQ(q->RaycastAny(r.origin, r.dir, r.maxDistance, HitFilter(NamedFilter::Call, &filter), r.mask,
                                        r.triggers),
                          expected);
                // Only hits are offered, each once; a filter that never accepts is offered all of them.
                Names offered = filter.offered;
                // Sorting brings equal names together, which is what adjacent_find needs to notice
                // a collider offered twice.
                std::sort(offered.begin(), offered.end());
                EXPECT_EQ(std::adjacent_find(offered.begin(), offered.end()), offered.end());
                for (const std::string& name : offered)
                    EXPECT_NE(std::find(hits.begin(), hits.end(), name), hits.end()) << name;
                // After an acceptance the query may stop early, so its offers are just some of the
                // hits. Only when nothing is accepted must the offers equal the full list.
                if (!expected)
                {
                    Names sorted = hits;
                    std::sort(sorted.begin(), sorted.end());
                    EXPECT_EQ(offered, sorted);
                }
            }
        }
    }
}

TEST_F(RaycastAnyTest, FilterSeesTheRulesOfTheOtherRays)
{
    BuildLevel();
    const Ray level = Rays()[0];
    NamedFilter none{"", {}};
    // Leaves out the mask and the trigger argument, so the defaults apply: the trigger is offered
    // and layer 2 is not.
    EXPECT_FALSE(World().RaycastAny(level.origin, level.dir, level.maxDistance, HitFilter(NamedFilter::Call, &none)));
    std::sort(none.offered.begin(), none.offered.end());
    // Not "behind" (behind the start), "hidden" (layer 2), "back" (its back face), and the mesh of
    // two front faces once.
    EXPECT_EQ(none.offered,
              (Names{"ball", "capsule", "front", "late", "layers", "mover", "near", "swinger", "trigger"}));

    // A filter that passes over the nearest colliders still finds a farther one, static or moving.
    for (const char* accept : {"layers", "swinger", "late"})
    {
        SCOPED_TRACE(accept);
        NamedFilter one{accept, {}};
        EXPECT_TRUE(World().RaycastAny(level.origin, level.dir, 100.0f, HitFilter(NamedFilter::Call, &one)));
        NamedFilter shorter{accept, {}};
        // Length 23 ends before all three: the layers mesh starts at z = 24, the swinger at 31.5
        // and the late box at 34.5.
        EXPECT_FALSE(World().RaycastAny(level.origin, level.dir, 23.0f, HitFilter(NamedFilter::Call, &shorter)));
    }
}

TEST_F(RaycastAnyTest, BadArgumentsNeverReachTheFilter)
{
    BoxAt("box", {0, 0, 5});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Ray cases[] = {
        {"zero direction", {0, 0, 0}, {0, 0, 0}},
        {"nan direction", {0, 0, 0}, {nan, 0, 1}},
        {"nan origin", {nan, 0, 0}, {0, 0, 1}},
        {"zero length", {0, 0, 0}, {0, 0, 1}, 0.0f},
        {"nan length", {0, 0, 0}, {0, 0, 1}, nan},
    };
    for (const Ray& r : cases)
    {
        SCOPED_TRACE(r.name);
        int calls = 0;
        // Accepts whatever it is offered, so a ray that got through would show both in the result
        // and in the count.
        auto count = [&calls](const Collider&) { return ++calls > 0; };
        EXPECT_FALSE(World().RaycastAny(r.origin, r.dir, r.maxDistance, count));
        EXPECT_EQ(calls, 0);
    }
    // The same filter as a lambda does find the box.
    bool seen = false;
    // The assignment yields true, so the lambda notes the call and accepts the collider at once.
    EXPECT_TRUE(World().RaycastAny({0, 0, 0}, {0, 0, 1}, 10.0f, [&seen](const Collider&) { return seen = true; }));
    EXPECT_TRUE(seen);
}

TEST_F(RaycastAnyTest, ManyThreadsOnAPreparedWorldGetTheSameAnswers)
{
    BuildLevel();
    struct Question
    {
        Ray ray;
        std::string accept;
        bool expected;
    };
    std::vector<Question> questions;
    for (const Ray& r : Rays())
        for (const std::string& accept : Everything())
        {
            Names hits;
            // The expected answers are worked out on this thread before the others start: 10 rays
            // by 13 names make 130 questions.
            questions.push_back({r, accept, Reference(World(), r, accept, hits)});
        }
    PhysicsWorld& world = World();
    // Has to succeed before the threads start, and the scene is not changed after it.
    ASSERT_TRUE(world.PrepareConcurrentQueries());
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 20;
    // Workers count mismatches here instead of using EXPECT, and the total is checked once at the
    // end.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; ++round)
                for (std::size_t i = static_cast<std::size_t>(t); i < questions.size() + static_cast<std::size_t>(t); ++i)
                {
                    const Question& q = questions[i % questions.size()];
                    const std::string& accept = q.accept;
                    auto filter = [&accept](const Collider& c) { return c.GetObject().GetName() == accept; };
                    if (world.RaycastAny(q.ray.origin, q.ray.dir, q.ray.maxDistance, filter, q.ray.mask,
                                         q.ray.triggers) != q.expected)
                        ++wrong;
                }
        });
    // The threads use this function's variables by reference, so they must finish before it
    // returns and before the count is read.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace vigil
