#pragma once
// A small world for the senses: objects with colliders placed the way a level would, obstructions,
// lights, dins and listening guards, and number settings whose evaluations a test can watch.
#include "perception/core/Perception.h"
#include "perception/senses/Din.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/Obstruction.h"
#include "perception/senses/SensorHear.h"
#include "platform/app/Log.h"
#include "platform/light/LightSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vigil::testing_support
{

// A number that depends on the target it is read for: by the target's name, else `otherwise`.
class NumberByTarget : public Cloneable<NumberByTarget, ValueKind<double>>
{
public:
    std::map<std::string, double> values;
    double otherwise = 0.0;
    VIGIL_NODE_INFO("By Target", "Test/By Target", "")
    double Get(const ScriptArgs& args) const override
    {
        const SceneObject* t = args.GetTarget();
        auto it = t != nullptr ? values.find(t->GetName()) : values.end();
        return it != values.end() ? it->second : otherwise;
    }
    std::string DisplayText() const override { return "by target"; }
};

// A constant that counts how often it is read.
class CountedNumber : public Cloneable<CountedNumber, ValueKind<double>>
{
public:
    double value = 1.0;
    int* reads = nullptr;
    VIGIL_NODE_INFO("Counted", "Test/Counted", "")
    double Get(const ScriptArgs&) const override
    {
        if (reads != nullptr)
            ++*reads;
        return value;
    }
    std::string DisplayText() const override { return "counted"; }
};

struct SensesWorld : ::testing::Test
{
    Runtime runtime{1};
    RecordingLogSink log;

    SensesWorld() { runtime.GetLog().SetSink(&log); }

    SceneObject& Object(const std::string& name, Vec3 position)
    {
        SceneObject& o = runtime.GetScene().CreateObject(name);
        o.SetPosition(position);
        return o;
    }
    // A box collider object; a thin wall across the x axis by default.
    SceneObject& Wall(const std::string& name, Vec3 position, Vec3 size = {0.2f, 4, 4}, bool trigger = false)
    {
        SceneObject& o = Object(name, position);
        o.AddConfiguredComponent<BoxCollider>([&](BoxCollider& b) {
            b.m_Size = size;
            b.m_IsTrigger = trigger;
        });
        return o;
    }
    Obstruction& Obstruct(SceneObject& o, double sight, double noise, double scent)
    {
        return o.AddConfiguredComponent<Obstruction>([&](Obstruction& ob) {
            ob.m_SightDamping = ConstantNumber(sight);
            ob.m_NoiseDamping = ConstantNumber(noise);
            ob.m_ScentDamping = ConstantNumber(scent);
        });
    }
    // A guard whose only sense is hearing with the default settings, changed by `setup`.
    Perception& Listener(const std::string& name, Vec3 position, std::function<void(SensorHear&)> setup = {})
    {
        SceneObject& o = Object(name, position);
        return o.AddConfiguredComponent<Perception>([&](Perception& p) {
            p.m_Sensors.m_Sensors.clear();
            auto hear = std::make_unique<SensorHear>();
            if (setup)
                setup(*hear);
            p.m_Sensors.m_Sensors.emplace_back(std::move(hear));
        });
    }
    static SensorHear& Hear(Perception& p) { return *p.GetSensor<SensorHear>(); }

    HearManager& Hearing() { return runtime.Service<HearManager>(); }
    LuminanceManager& Lights() { return runtime.Service<LuminanceManager>(); }
};

} // namespace vigil::testing_support
