// The physics step of many perceptions at once: plan in order, sense on the worker threads, apply in
// order. What a guard finds must be what it would find sensing in its own place, after the events of
// the guards before it, and the same on one thread and on many.
#include "perception/senses/SightFixture.h"

#include "perception/core/PerceptionSystem.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/Obstruction.h"
#include "platform/light/LightSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vigil
{
namespace
{

using namespace testing_support;

struct SenseStep : SightWorld
{
    // Two guards side by side looking at the player ahead of them (A ticks before B).
    Perception& a = Watcher<SensorSee, SensorFeel>("A", {-0.5f, 0, 0});
    Perception& b = Watcher<SensorSee, SensorFeel>("B", {0.5f, 0, 0});
    SceneObject& player = Object("Player", {0, 0, 0.8f}); // within sight and reach of both
    std::vector<std::string> seen;

    SenseStep()
    {
        runtime.SetWorkerThreads(8);
        for (Perception* p : {&a, &b})
        {
            p->Track(&player);
            See(*p).EventSee.Add([this, p](SceneObject* t) { seen.push_back(p->GetObject().GetName() + " sees " + t->GetName()); });
            Feel(*p).EventFeel.Add([this, p](SceneObject* t) { seen.push_back(p->GetObject().GetName() + " feels " + t->GetName()); });
        }
    }
    void Step() { runtime.Advance(0.02); }
};

// A listener of the first guard's sighting changes the world; the second guard, sensing after it in
// order, finds the world as the listener left it.
TEST_F(SenseStep, ALaterGuardSensesTheWorldAsEarlierEventsLeftIt)
{
    struct Case
    {
        const char* what;
        std::function<void(SenseStep&)> act;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing", [](SenseStep&) {}, {"A sees Player", "A feels Player", "B sees Player", "B feels Player"}},
        {"the player steps behind them", [](SenseStep& w) { w.player.SetPosition({0.5f, 0, -2}); }, {"A sees Player"}},
        {"B untracks the player", [](SenseStep& w) { w.b.Untrack(&w.player); }, {"A sees Player", "A feels Player"}},
        {"B is switched off", [](SenseStep& w) { w.b.GetObject().SetActive(false); }, {"A sees Player", "A feels Player"}},
        {"B's sight is switched off", [](SenseStep& w) { See(w.b).Active = false; },
         {"A sees Player", "A feels Player", "B feels Player"}},
        {"a wall goes up before B", [](SenseStep& w) { w.Wall("Wall", {0.5f, 0, 0.4f}, {0.6f, 3, 0.1f}); },
         {"A sees Player", "A feels Player"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        player.SetPosition({0, 0, 0.8f});
        b.GetObject().SetActive(true);
        if (!b.IsTracking(&player))
            b.Track(&player);
        See(b).Active = true;
        if (SceneObject* wall = runtime.GetScene().Find("Wall"))
            wall->SetActive(false);
        bool done = false;
        const EventConnection once = See(a).EventSee.Add([&](SceneObject*) {
            if (!std::exchange(done, true))
                c.act(*this);
        });
        seen.clear();
        Step();
        See(a).EventSee.Remove(once);
        EXPECT_EQ(seen, c.expected);
    }
}

// A guard's own listener untracks its targets: the run still goes over the targets it started with,
// and a later guard is not disturbed.
TEST_F(SenseStep, AGuardUntrackingFromItsOwnRunStillVisitsWhatItStartedWith)
{
    SceneObject& cat = Object("Cat", {-0.5f, 0, 1.2f});
    a.Track(&cat);
    See(a).EventSee.Add([&](SceneObject*) {
        a.Untrack(&player);
        a.Untrack(&cat);
    });
    Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"A sees Player", "A sees Cat", "B sees Player", "B feels Player"}));
    EXPECT_FALSE(a.IsTracking(&cat));
    EXPECT_EQ(Level(a, player), -1.0f);
    EXPECT_GT(Level(b, player), 0.0f);
}

// A guard destroyed by an earlier guard's listener during the apply pass senses on until it goes at
// the frame's end, as its tick would; one disabled there stops at once. Neither leaves anything behind.
TEST_F(SenseStep, AGuardDestroyedOrDisabledDuringTheApplyPass)
{
    Perception& c = Watcher<SensorSee>("C", {0, 0, 0});
    c.Track(&player);
    See(c).EventSee.Add([&](SceneObject* t) { seen.push_back("C sees " + t->GetName()); });
    bool once = false;
    See(a).EventSee.Add([&](SceneObject*) {
        if (std::exchange(once, true))
            return;
        runtime.GetScene().Destroy(b.GetObject());
        c.GetObject().SetActive(false);
    });
    Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"A sees Player", "A feels Player", "B sees Player", "B feels Player"}));
    seen.clear();
    Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"A sees Player", "A feels Player"}));
    EXPECT_EQ(runtime.Service<PerceptionSystem>().Count(), 1u);
}

// Many guards going in one frame (destroyed, or switched off) leave the others sensing in their
// order; those switched on again sense after them, as they tick after them.
struct SenseStepCrowd : SightWorld
{
};

TEST_F(SenseStepCrowd, GuardsGoingInOneFrameLeaveTheRestInOrder)
{
    SceneObject& player = Object("Player", {0, 0, 0.5f});
    std::vector<Perception*> guards;
    std::vector<std::string> felt;
    for (int i = 0; i < 40; ++i)
    {
        Perception& guard = Watcher<SensorFeel>(std::to_string(i), {0.01f * static_cast<float>(i), 0, 0});
        guard.Track(&player);
        Feel(guard).EventFeel.Add([&felt, &guard](SceneObject*) { felt.push_back(guard.GetObject().GetName()); });
        guards.push_back(&guard);
    }
    std::vector<std::string> left, back;
    for (int i = 0; i < 40; ++i)
    {
        if (i % 2 == 1)
            runtime.GetScene().Destroy(guards[i]->GetObject());
        else if (i % 4 == 2)
        {
            guards[i]->GetObject().SetActive(false);
            back.push_back(std::to_string(i));
        }
        else
            left.push_back(std::to_string(i));
    }
    runtime.Advance(0.02);
    felt.clear();
    runtime.Advance(0.02);
    EXPECT_EQ(felt, left);
    EXPECT_EQ(runtime.Service<PerceptionSystem>().Count(), left.size());

    for (int i = 2; i < 40; i += 4)
        guards[i]->GetObject().SetActive(true);
    felt.clear();
    runtime.Advance(0.02);
    left.insert(left.end(), back.begin(), back.end());
    EXPECT_EQ(felt, left);
}

// A crowd gives the same events in the same order on one thread and on eight.
TEST(SenseStepThreads, ACrowdSensesTheSameOnOneAndOnEightThreads)
{
    const auto run = [](int threads) {
        Runtime runtime{5};
        runtime.SetWorkerThreads(threads);
        runtime.Service<LuminanceManager>().AmbientIntensity = 1.0f;
        std::vector<std::string> lines;
        runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
            if (e.event == "EventSee" || e.event == "EventFeel" || e.event == "EventChangeAwarenessStage")
                lines.push_back(e.object + " " + e.event + " " + std::get<std::string>(e.fields[0].second));
        });
        Scene& scene = runtime.GetScene();
        std::vector<SceneObject*> people;
        for (int i = 0; i < 300; ++i)
        {
            SceneObject& o = scene.CreateObject("P" + std::to_string(i));
            o.SetPosition({runtime.GetRandom().Range(0.0f, 30.0f), 0, runtime.GetRandom().Range(0.0f, 30.0f)});
            o.SetLocalEulerAngles({0, runtime.GetRandom().Range(0.0f, 360.0f), 0});
            if (i % 7 == 0)
                o.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.m_Size = {0.5f, 2, 0.5f}; });
            people.push_back(&o);
        }
        for (std::size_t i = 0; i < people.size(); ++i)
        {
            Perception& p = people[i]->AddComponent<Perception>();
            for (std::size_t k = 1; k <= 6; ++k)
                p.Track(people[(i + k * 37) % people.size()]);
        }
        for (int f = 0; f < 20; ++f)
        {
            for (std::size_t i = 0; i < people.size(); i += 11)
                people[i]->SetPosition(people[i]->GetPosition() + Vec3(0.3f, 0, 0.2f));
            runtime.Advance(0.02);
        }
        return lines;
    };
    const std::vector<std::string> one = run(1);
    EXPECT_GT(one.size(), 100u);
    EXPECT_EQ(one, run(8));
}

// The light at the targets in view is measured once each on the worker threads. Under lamps, some
// of whose multipliers and obstructions' dampings are drawn at random (read in their place, in
// order), which listeners move or narrow in the middle of a step, the scores and events are those of
// one thread.
TEST(SenseStepThreads, ACrowdUnderLampsSeesTheSameOnOneAndOnEightThreads)
{
    std::size_t batched = 0;
    const auto run = [&batched](int threads) {
        Runtime runtime{9};
        runtime.SetWorkerThreads(threads);
        LuminanceManager& light = runtime.Service<LuminanceManager>();
        light.AmbientIntensity = 0.05f;
        std::vector<std::string> lines;
        runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
            if (e.event != "EventSee" && e.event != "EventChangeAwarenessStage")
                return;
            std::string line = e.object + " " + e.event;
            for (const auto& [name, value] : e.fields)
                line += " " + (std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
                                                                           : std::to_string(std::get<double>(value)));
            lines.push_back(line);
        });
        Scene& scene = runtime.GetScene();
        Random& random = runtime.GetRandom();
        std::vector<SceneObject*> lamps;
        for (int i = 0; i < 12; ++i)
        {
            SceneObject& lamp = scene.CreateObject("Lamp" + std::to_string(i));
            lamp.SetPosition({static_cast<float>(i % 4) * 8.0f + 3.0f, 4, static_cast<float>(i / 4) * 9.0f + 4.0f});
            lamp.AddConfiguredComponent<LightSource>([](LightSource& l) {
                l.SetRange(9);
                l.m_Intensity = 1.5f;
            });
            lamp.AddConfiguredComponent<Luminance>([i](Luminance& l) {
                if (i % 5 == 0)
                    l.m_Multiplier = RandomNumber(0.5, 1.5);
            });
            lamps.push_back(&lamp);
        }
        for (int i = 0; i < 40; ++i)
        {
            SceneObject& crate = scene.CreateObject("Crate" + std::to_string(i));
            crate.SetPosition({random.Range(0.0f, 30.0f), 0.5f, random.Range(0.0f, 30.0f)});
            crate.AddComponent<BoxCollider>();
            if (i % 3 == 0)
                crate.AddConfiguredComponent<Obstruction>([i](Obstruction& o) {
                    o.m_SightDamping = i % 2 == 0 ? ConstantNumber(0.4) : RandomNumber(0.1, 0.6);
                });
        }
        std::vector<SceneObject*> people;
        for (int i = 0; i < 200; ++i)
        {
            SceneObject& o = scene.CreateObject("P" + std::to_string(i));
            o.SetPosition({random.Range(0.0f, 30.0f), 0, random.Range(0.0f, 30.0f)});
            o.SetLocalEulerAngles({0, random.Range(0.0f, 360.0f), 0});
            people.push_back(&o);
        }
        for (std::size_t i = 0; i < people.size(); ++i)
        {
            Perception& p = people[i]->AddComponent<Perception>();
            for (std::size_t k = 1; k <= 5; ++k)
                p.Track(people[(i + k * 29) % people.size()]);
        }
        // Now and then a sighting swings a lamp over, or narrows one's reach: later guards of that
        // step measure again.
        int sightings = 0;
        for (SceneObject* person : people)
            person->GetComponent<Perception>()->GetSensor<SensorSee>()->EventSee.Add([&](SceneObject*) {
                ++sightings;
                if (sightings % 40 == 0)
                    lamps[5]->SetPosition(lamps[5]->GetPosition() + Vec3(1.5f, 0, 0));
                else if (sightings % 40 == 20)
                    for (SceneObject* lamp : lamps)
                        lamp->GetComponent<LightSource>()->SetRange(sightings % 80 == 20 ? 6.0f : 9.0f);
            });
        for (int f = 0; f < 25; ++f)
        {
            for (std::size_t i = 0; i < people.size(); i += 7)
                people[i]->SetPosition(people[i]->GetPosition() + Vec3(0.25f, 0, -0.2f));
            runtime.Advance(0.02);
            batched = std::max(batched, light.LastBatchSize());
        }
        return lines;
    };
    const std::vector<std::string> one = run(1);
    EXPECT_GT(one.size(), 100u);
    EXPECT_EQ(batched, 0u); // one thread measures in place
    EXPECT_EQ(one, run(8));
    EXPECT_GT(batched, 10u);
}

} // namespace
} // namespace vigil
