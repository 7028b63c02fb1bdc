#pragma once
// A small world with one perceiving guard and a few targets, and a recorder of perception events.
#include "perception/core/Perception.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil::testing_support
{

// Records a perception's events as readable lines: "level Player 0.6", "stage Player Suspicious".
class EventRecorder
{
public:
    std::vector<std::string> lines;

    void Attach(Perception& p)
    {
        p.EventTrack.Add([this](SceneObject* t) { lines.push_back("track " + Name(t)); });
        p.EventUntrack.Add([this](SceneObject* t) { lines.push_back("untrack " + Name(t)); });
        p.EventChangeAwarenessLevel.Add([this](SceneObject* t, float level) { lines.push_back("level " + Name(t) + " " + Number(level)); });
        p.EventChangeAwarenessStage.Add([this](SceneObject* t, AwareStage s) { lines.push_back("stage " + Name(t) + " " + std::string(AwareStageName(s))); });
        p.EventAwarenessChange.Add([this] { lines.push_back("change"); });
        p.EventRelayedAwareness.Add([this](SceneObject* s) { lines.push_back("relayed-awareness " + Name(s)); });
        p.EventRelayedEvidence.Add([this](SceneObject* s) { lines.push_back("relayed-evidence " + Name(s)); });
        p.EventNoticeEvidence.Add([this](SceneObject* e) { lines.push_back("notice " + Name(e)); });
    }
    void Clear() { lines.clear(); }

    static std::string Name(const SceneObject* o) { return o != nullptr ? o->GetName() : "(none)"; }
    static std::string Number(float v)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
        return buffer;
    }
};

struct PerceptionWorld : ::testing::Test
{
    Runtime runtime{1};
    SceneObject& guardObject = runtime.GetScene().CreateObject("Guard");
    // No senses: these worlds test awareness itself, raised only by the tests.
    Perception& guard = guardObject.AddConfiguredComponent<Perception>([](Perception& p) { p.m_Sensors.m_Sensors.clear(); });
    SceneObject& player = runtime.GetScene().CreateObject("Player");
    SceneObject& cat = runtime.GetScene().CreateObject("Cat");
    EventRecorder events;

    // Whole frames of 1/50 s: one physics step each, so clocks land on exact multiples.
    void Simulate(double seconds) { runtime.Simulate(seconds, 0.02); }
    float Level(const Perception& p, const SceneObject& target) const
    {
        const Tracker* t = p.GetTracker(&target);
        return t != nullptr ? t->GetAwareness() : -1.0f;
    }
};

} // namespace vigil::testing_support
