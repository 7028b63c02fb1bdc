#pragma once
// A small world for scent: sources that drop markers, noses (perceptions whose only sense is smell)
// and walls that damp scent. A plain struct, so a table of cases can build a fresh world per case.
// Frames are a quarter second by default: ages and lives in the tests land exactly on frames.
#include "perception/core/Perception.h"
#include "perception/senses/Obstruction.h"
#include "perception/senses/Scent.h"
#include "perception/senses/SensorSmell.h"
#include "perception/senses/SmellManager.h"
#include "perception/senses/SpatialHashScent.h"
#include "platform/app/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vigil::testing_support
{

struct ScentWorld
{
    static constexpr double FRAME = 0.25;

    Runtime runtime{1};
    RecordingLogSink log;

    ScentWorld() { runtime.GetLog().SetSink(&log); }

    SceneObject& Object(const std::string& name, Vec3 position)
    {
        SceneObject& o = runtime.GetScene().CreateObject(name);
        o.SetPosition(position);
        return o;
    }
    // A thin wall across the x axis that takes `damping` from scent passing through it.
    SceneObject& ScentWall(const std::string& name, Vec3 position, double damping)
    {
        SceneObject& o = Object(name, position);
        o.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.m_Size = {0.2f, 4, 4}; });
        o.AddConfiguredComponent<Obstruction>([&](Obstruction& ob) { ob.m_ScentDamping = ConstantNumber(damping); });
        return o;
    }
    // A perception whose only sense is smell with the default settings, changed by `setup`.
    Perception& Nose(const std::string& name, Vec3 position, std::function<void(SensorSmell&)> setup = {})
    {
        SceneObject& o = Object(name, position);
        return o.AddConfiguredComponent<Perception>([&](Perception& p) {
            p.m_Sensors.m_Sensors.clear();
            auto smell = std::make_unique<SensorSmell>();
            if (setup)
                setup(*smell);
            p.m_Sensors.m_Sensors.emplace_back(std::move(smell));
        });
    }
    static SensorSmell& Smell(Perception& p) { return *p.GetSensor<SensorSmell>(); }

    SmellManager& Manager() { return runtime.Service<SmellManager>(); }
    // Drops a marker for `source` and returns it (null when nothing was dropped).
    Scent* Emit(SceneObject& source, const std::string& tag, float duration, float level = 1.0f)
    {
        Manager().Emit(&source, tag, duration, level);
        const SmellManager::Scents* pool = Manager().GetScents(tag);
        return pool != nullptr ? Manager().GetScent(tag, pool->PreviousId(source.GetInstanceId())) : nullptr;
    }
    void Frames(double seconds) { runtime.Simulate(seconds, FRAME); }
    double Now() const { return runtime.GetTime().GetTime(); }
};

} // namespace vigil::testing_support
