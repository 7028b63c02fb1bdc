#pragma once
// Guards that see or feel, in full ambient light unless a test dims it, and helpers to read the score
// sight gives a target and to lay out walls, glass and targets along a guard's line of view.
#include "perception/PerceptionFixture.h"
#include "perception/senses/Camouflage.h"
#include "perception/senses/Evidence.h"
#include "perception/senses/SensesFixture.h"
#include "perception/senses/SensorFeel.h"
#include "perception/senses/SensorSee.h"
#include "platform/runtime/Trace.h"

#include <memory>
#include <string>
#include <vector>

namespace vigil::testing_support
{

struct SightWorld : SensesWorld
{
    SightWorld() { Lights().AmbientIntensity = 1.0f; }

    // A guard on `position` facing +z whose only senses are the given sensor kinds, defaults on.
    template <typename... Senses>
    Perception& Watcher(const std::string& name, Vec3 position)
    {
        SceneObject& o = Object(name, position);
        return o.AddConfiguredComponent<Perception>([](Perception& p) {
            p.m_Sensors.m_Sensors.clear();
            (p.m_Sensors.m_Sensors.emplace_back(std::make_unique<Senses>()), ...);
        });
    }
    // A target with a small body collider, as a player would have.
    SceneObject& Body(const std::string& name, Vec3 position, Vec3 size = {0.5f, 0.5f, 0.5f})
    {
        return Wall(name, position, size);
    }
    // A pane across the z axis (the guards' line of view).
    SceneObject& Pane(const std::string& name, Vec3 position, bool trigger = false)
    {
        return Wall(name, position, {4, 4, 0.1f}, trigger);
    }
    Camouflage& Camouflaged(SceneObject& target, double damping)
    {
        return target.AddConfiguredComponent<Camouflage>([&](Camouflage& c) { c.m_SightDamping = ConstantNumber(damping); });
    }

    static SensorSee& See(Perception& p) { return *p.GetSensor<SensorSee>(); }
    static SensorFeel& Feel(Perception& p) { return *p.GetSensor<SensorFeel>(); }
    static float Level(const Perception& p, const SceneObject& target)
    {
        const Tracker* t = p.GetTracker(&target);
        return t != nullptr ? t->GetAwareness() : -1.0f;
    }

    // The score `guard`'s sight gives `target` now, read as twice what one manual run of half a second
    // at detection speed 1 adds to a level of 0 (so a score above 1 would show). Tracks the target for
    // the reading; the level is put back to 0 afterwards. The light cache is emptied first, so light
    // changed within a frame counts.
    float ScoreOf(Perception& guard, SceneObject& target)
    {
        guard.Track(&target);
        guard.SetAwareness(&target, 0.0f);
        Lights().ClearCache();
        SensorSee& see = See(guard);
        const UpdateMode mode = see.m_Update;
        see.m_Update = UpdateMode::Manual;
        see.Run(0.5f);
        see.m_Update = mode;
        const float level = 2.0f * Level(guard, target);
        guard.SetAwareness(&target, 0.0f);
        return level;
    }

    // The trace lines of one event name, as "object target score".
    struct TraceLog
    {
        std::vector<TraceEntry> entries;
        void Attach(Runtime& runtime)
        {
            runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) { entries.push_back(e); });
        }
        std::vector<const TraceEntry*> Of(const std::string& event) const
        {
            std::vector<const TraceEntry*> found;
            for (const TraceEntry& e : entries)
                if (e.event == event)
                    found.push_back(&e);
            return found;
        }
    };

    // Names of the designer fields a sensor describes, in order.
    struct FieldNames : FieldVisitor
    {
        std::vector<std::string> names;

    protected:
        void Visit(std::string_view name, FieldType, void*) override { names.emplace_back(name); }
    };
};

} // namespace vigil::testing_support
