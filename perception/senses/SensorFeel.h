#pragma once
// The close-range sixth sense. Each run (in the physics step, by m_Update) raises the awareness of
// every tracked target within m_Radius of the perception's object, at m_DetectionSpeed per second,
// whatever the light or the way the enemy faces, unless a solid collider stands in between, and
// raises EventFeel for it. Only the nearest collider on the line of contact is examined: when it
// belongs to the target or to the enemy itself, the target is felt. Triggers and obstructions play no
// part in feeling.
#include "perception/core/PerceptionSystem.h"
#include "perception/core/TSensor.h"
#include "perception/core/Tracker.h"
#include "platform/math/Vec3.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scene/Event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vigil
{

class Perception;
class SceneObject;

// What the designer sets on the close-range sense; a copy of the sense copies all of it.
struct FeelSettings
{
    NumberSource m_DetectionSpeed = ConstantNumber(1.0); // awareness per second while felt
    NumberSource m_Radius = ConstantNumber(1.0);         // reach, from the perception object's position
    std::int32_t m_LayerMask = -5; // layers whose colliders block contact; every layer but 2
};

class SensorFeel : public TTimedSensor, public FeelSettings
{
public:
    // The line-of-contact ray stops this far short of the target.
    static constexpr float RAY_OFFSET = 0.005f;
    // Only this many hits of the ray are examined.
    static constexpr int HITS = 1;

    SensorFeel();
    // A copy takes the settings; when it last ran stays behind.
    SensorFeel(const SensorFeel& other);
    SensorFeel& operator=(const SensorFeel&) = delete;

    std::string Title() const override { return "Feel"; }
    std::string_view Category() const override { return "Feel"; }
    std::string_view Description() const override
    {
        return "Allows characters to use a sixth-sense and detect entities close";
    }
    std::unique_ptr<TSensor> Clone() const override { return std::make_unique<SensorFeel>(*this); }
    void Describe(FieldVisitor& v) override
    {
        TTimedSensor::Describe(v);
        v("m_DetectionSpeed", m_DetectionSpeed);
        v("m_Radius", m_Radius);
        v("m_LayerMask", m_LayerMask);
    }

    // Whether the target is within reach (a target exactly at the radius is) and not cut off by a
    // solid collider. Changes nothing; false for null or without a perception.
    bool CanFeel(SceneObject* target) const;

    // Once per run for each felt tracked target, whether or not its level could still rise.
    Event<SceneObject*> EventFeel;

    void Sense() override;

protected:
    void OnUpdate() override {}
    void OnPhysicsStep() override { TickTiming(); }
    void OnRun(float step) override;
    bool PrepareRun(float step) override;
    void ApplyRun() override;

private:
    // Whether `target` at `position` is in reach of `origin` and not cut off; reads only.
    bool Contact(Vec3 origin, float radius, Vec3 position, const SceneObject& target) const;
    void Felt(Perception& perception, const TrackerRef& tracker, SceneObject& target, float amount);

    // A split run (see PerceptionSystem): what it planned with and what each target gave.
    struct Contacted
    {
        TrackerRef tracker;
        Vec3 position;
        bool felt = false;
    };
    float m_SplitAmount = 0.0f;
    float m_SplitRadius = 0.0f;
    Vec3 m_SplitOrigin;
    std::vector<Contacted> m_SplitTargets;
};

} // namespace vigil
