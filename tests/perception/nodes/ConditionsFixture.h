#pragma once
// A small world for the perception conditions and events: a player, guards with chosen senses,
// evidence, and graphs (script triggers) whose runs are counted.
#include "perception/core/Perception.h"
#include "perception/nodes/GetSceneObjectEvidence.h"
#include "perception/nodes/GetSceneObjectPerception.h"
#include "perception/senses/EmitNoise.h"
#include "perception/senses/Evidence.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/SensorHear.h"
#include "perception/senses/SensorSee.h"
#include "perception/senses/SensorSmell.h"
#include "perception/senses/SmellManager.h"
#include "platform/app/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptTrigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vigil::testing_support
{

// A graph's runs, as the names of the targets they were started with.
struct RunLog
{
    std::vector<std::string> targets;
    void Attach(ScriptTrigger& trigger)
    {
        trigger.EventStartRunning.Add([this](SceneObject* t) { targets.push_back(t != nullptr ? t->GetName() : "(none)"); });
    }
    std::size_t Count() const { return targets.size(); }
};

struct PerceptionNodesWorld : ::testing::Test
{
    static constexpr double FRAME = 0.02; // seconds; one physics step per frame

    Runtime runtime{1};
    RecordingLogSink log;
    SceneObject& player = Object("Player", {0, 1, 2});

    PerceptionNodesWorld()
    {
        runtime.GetLog().SetSink(&log);
        player.AddConfiguredComponent<Actor>([](Actor& a) { a.m_IsPlayer = true; });
        runtime.Service<LuminanceManager>().AmbientIntensity = 1.0f;
    }

    SceneObject& Object(const std::string& name, Vec3 position = {})
    {
        SceneObject& o = runtime.GetScene().CreateObject(name);
        o.SetPosition(position);
        return o;
    }
    // A guard facing +z whose only senses are the given kinds, with their defaults.
    template <typename... Senses>
    Perception& Guard(const std::string& name, Vec3 position = {0, 1, 0})
    {
        return Object(name, position).AddConfiguredComponent<Perception>([](Perception& p) {
            p.m_Sensors.m_Sensors.clear();
            (p.m_Sensors.m_Sensors.emplace_back(std::make_unique<Senses>()), ...);
        });
    }
    Evidence& Piece(const std::string& name, const std::string& tag, Vec3 position = {5, 0, 0})
    {
        return Object(name, position).AddConfiguredComponent<Evidence>([&](Evidence& e) { e.m_Tag = ConstantText(tag); });
    }

    // A graph on `owner` started by `event`; its runs go to `runs`.
    template <typename E>
    ScriptTrigger& Graph(SceneObject& owner, std::unique_ptr<E> event, RunLog& runs)
    {
        ScriptTrigger& trigger = owner.AddConfiguredComponent<ScriptTrigger>(
            [&](ScriptTrigger& t) { t.m_TriggerEvent.Reset(std::move(event)); });
        runs.Attach(trigger);
        return trigger;
    }
    template <typename E>
    static E& EventOf(ScriptTrigger& trigger)
    {
        return static_cast<E&>(*trigger.m_TriggerEvent);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            runtime.Advance(FRAME);
    }
    static float Level(const Perception& p, const SceneObject& target)
    {
        const Tracker* t = p.GetTracker(&target);
        return t != nullptr ? t->GetAwareness() : -1.0f;
    }
};

} // namespace vigil::testing_support
