/*
 * Follows evidence from being tampered with to being noticed by a perception, through hearing or
 * through smell. Tests create a piece, call SetTampered or start it tampered, then advance the
 * runtime, because noticing is checked after frames have run. The perception then answers
 * GetEvidence by tag and raises EventNoticeEvidence, which the fixture records as object names.
 * That memory is kept by tag, which is why repeated signals and pieces sharing a tag produce a
 * single notice.
 */
#include "perception/senses/SensesFixture.h"

#include "perception/senses/Evidence.h"
#include "perception/senses/SensorSmell.h"
#include "perception/senses/SpatialHashEvidence.h"

#include <deque>

namespace vigil
{
namespace
{

using testing_support::SensesWorld;

struct Evidences : SensesWorld
{
    Evidence& Piece(const std::string& name, Vec3 position, std::function<void(Evidence&)> setup = {})
    {
        return Object(name, position).AddConfiguredComponent<Evidence>([&](Evidence& e) {
            // Set before the test's own setup so that the setup can turn it off again, as the
            // scent test does.
            e.m_EmitNoise = true;
            if (setup)
                setup(e);
        });
    }
    // The names of the evidence a perception announces from now on.
    std::vector<std::string>& Notices(Perception& p)
    {
        std::vector<std::string>& notices = m_Notices.emplace_back();
        p.EventNoticeEvidence.Add([&notices](SceneObject* e) { notices.push_back(e->GetName()); });
        return notices;
    }

private:
    std::deque<std::vector<std::string>> m_Notices; // stable addresses for the listeners
};

// A tag that depends on who looks: the dog finds "food", anyone else "litter".
struct TagByLooker : Cloneable<TagByLooker, ValueKind<std::string>>
{
    VIGIL_NODE_INFO("Tag", "Test/Tag", "")
    std::string Get(const ScriptArgs& args) const override
    {
        // The looker arrives as the target of the arguments; with no target the tag falls back to
        // "litter".
        return args.GetTarget() != nullptr && args.GetTarget()->GetName() == "Dog" ? "food" : "litter";
    }
    std::string DisplayText() const override { return "by looker"; }
};

TEST_F(Evidences, TamperStateChangesRaiseTheirEventsOnce)
{
    Evidence& door = Piece("Door", {});
    std::vector<std::string> events;
    door.EventTamper.Add([&] { events.push_back("tamper"); });
    door.EventChange.Add([&] { events.push_back("change"); });
    door.SetTampered(true);
    door.SetTampered(true);
    door.SetTampered(false);
    door.SetTampered(false);
    // Becoming tampered raises both events, tamper first; being restored raises change alone. The
    // repeated calls with an unchanged state add nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"tamper", "change", "change"}));

    door.SetTampered(true);
    door.SetEnabled(false); // a disabled piece reads as untampered and is not in the index
    EXPECT_FALSE(door.IsTampered());
    std::vector<Evidence*> found;
    // The door stands at the centre of this search, so an empty result can come only from its
    // being disabled, not from distance.
    SpatialHashEvidence::Find(runtime, {}, 10, found);
    EXPECT_TRUE(found.empty());
    door.SetEnabled(true);
    // Disabling hides the tampered state without clearing it, so enabling brings it back with no
    // new call to SetTampered.
    EXPECT_TRUE(door.IsTampered());
}

TEST_F(Evidences, ATamperedPieceIsHeardWithinItsRadiusAndNoticedOnce)
{
    // The two distances bracket the default noise radius: 4 has to be inside it and 6 outside.
    // Changing that default may break this test.
    Perception& nearGuard = Listener("Near", {4, 0, 0});
    Perception& farGuard = Listener("Far", {6, 0, 0});
    const auto& nearNotices = Notices(nearGuard);
    const auto& farNotices = Notices(farGuard);
    Evidence& door = Piece("Door", {}, [](Evidence& e) { e.m_StartTampered = true; });
    runtime.Advance(0.02);
    EXPECT_TRUE(door.IsTampered());
    EXPECT_EQ(nearNotices, (std::vector<std::string>{"Door"}));
    EXPECT_TRUE(nearGuard.GetEvidence("my-evidence-tag"));
    EXPECT_TRUE(farNotices.empty());
    runtime.Simulate(1.0, 0.02);
    // Fifty more frames pass with the door still tampered, and the remembered tag keeps it from
    // being announced again.
    EXPECT_EQ(nearNotices.size(), 1u);
    // Hearing it changes nothing else: no noise memory, no hearing events.
    EXPECT_TRUE(Hear(nearGuard).Noises().empty());
}

TEST_F(Evidences, WhatTheListenerCannotHearIsNotNoticed)
{
    struct Case
    {
        const char* name;
        float globalDin;
        double level;
        double maxHeard;
        bool noticed;
    };
    // A level has to reach the din and stay within the listener's maximum: 0.6 fails against 0.8
    // but passes against 0.6, and 1 fails a maximum of 0.9.
    const Case cases[] = {
        {"plain", 0, 1, 1, true},
        {"drowned", 0.8f, 0.6, 1, false},
        {"as loud as the din", 0.6f, 0.6, 1, true},
        {"too loud for the window", 0, 1, 0.9, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hearing().SetGlobalDin(c.globalDin);
        Perception& guard = Listener(c.name, {2, 0, 50}, [&](SensorHear& h) { h.m_MaxIntensity = ConstantNumber(c.maxHeard); });
        Evidence& piece = Piece(std::string("piece ") + c.name, {0, 0, 50}, [&](Evidence& e) {
            e.m_NoiseLevel = ConstantNumber(c.level);
            e.m_Tag = ConstantText(c.name);
        });
        piece.SetTampered(true);
        runtime.Advance(0.02);
        EXPECT_EQ(guard.GetEvidence(c.name), c.noticed);
        // The cases share one spot, so both objects are switched off; otherwise this tampered
        // piece would still be in reach of the next case's guard.
        piece.GetObject().SetActive(false);
        guard.GetObject().SetActive(false);
    }
}

TEST_F(Evidences, PiecesSharingATagCountOnceAndALookerDependentTagKeepsMemoriesApart)
{
    Perception& guard = Listener("Guard", {1, 0, 0});
    const auto& notices = Notices(guard);
    Evidence& left = Piece("LeftDoor", {0, 0, 1}, [](Evidence& e) { e.m_Tag = ConstantText("doors"); });
    Evidence& right = Piece("RightDoor", {0, 0, -1}, [](Evidence& e) { e.m_Tag = ConstantText("doors"); });
    right.SetTampered(true);
    runtime.Advance(0.02);
    left.SetTampered(true);
    runtime.Advance(0.02);
    // The left door is a different object but carries a tag the guard already holds, so it adds no
    // notice.
    EXPECT_EQ(notices, (std::vector<std::string>{"RightDoor"}));

    Perception& dog = Listener("Dog", {-1, 0, 0});
    Evidence& bin = Piece("Bin", {0, 0, 0}, [](Evidence& e) { e.m_Tag.SetKind(std::make_unique<TagByLooker>()); });
    // One piece is stored under a different tag by each perception. Asking for the other's tag
    // shows that neither memory leaks into the other.
    bin.SetTampered(true);
    runtime.Advance(0.02);
    EXPECT_TRUE(dog.GetEvidence("food"));
    EXPECT_FALSE(dog.GetEvidence("litter"));
    EXPECT_TRUE(guard.GetEvidence("litter"));
    EXPECT_FALSE(guard.GetEvidence("food"));
}

TEST_F(Evidences, ScentIsGivenOffAtItsIntervalOfScaledTimeAndNoticedBySmell)
{
    Perception& dog = Object("Dog", {1, 0, 0}).AddConfiguredComponent<Perception>([](Perception& p) {
        p.m_Sensors.m_Sensors.clear();
        p.m_Sensors.m_Sensors.emplace_back(std::make_unique<SensorSmell>());
    });
    const auto& notices = Notices(dog);
    int emissions = 0;
    Evidence& bin = Piece("Bin", {0, 0, 0}, [&](Evidence& e) {
        e.m_EmitNoise = false;
        e.m_EmitScent = true;
        auto counted = std::make_unique<testing_support::CountedNumber>();
        counted->value = 3;
        counted->reads = &emissions; // the radius is read once per emission
        e.m_ScentRadius.SetKind(std::move(counted));
    });
    bin.SetTampered(true);
    // With a time scale of 0 the three simulated seconds add no game time. An interval counted in
    // real time would give emissions here.
    runtime.GetTime().SetTimeScale(0.0);
    runtime.Simulate(3.0, 0.02);
    EXPECT_EQ(emissions, 0); // paused game time: no scent
    runtime.GetTime().SetTimeScale(1.0);
    // Stops a frame short of the one second interval; the next call ends a frame past it, so
    // rounding in the summed steps cannot decide the result.
    runtime.Simulate(0.98, 0.02);
    EXPECT_EQ(emissions, 0); // the first comes once game time reaches the interval
    runtime.Simulate(0.04, 0.02);
    EXPECT_EQ(emissions, 1);
    EXPECT_EQ(notices, (std::vector<std::string>{"Bin"}));
    runtime.Simulate(2.0, 0.02);
    // Game time is now 3.02 seconds, with emissions due at 1, 2 and 3.
    EXPECT_EQ(emissions, 3);
    EXPECT_EQ(notices.size(), 1u);
}

} // namespace
} // namespace vigil
