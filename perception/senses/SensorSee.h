#pragma once
// The sight sense. Each run (in the physics step, by m_Update) scores every tracked target from 0 to
// 1 by where it stands in two nested vision volumes around the eye: a primary volume and a peripheral
// band beyond it, each the intersection of a cone around the eye's forward axis, a vertical cylinder
// and a horizontal slab at eye height. The score is then lowered by the target's Camouflage and by
// what stands in between (a collider without an Obstruction hides fully, obstructions add up to at
// most 1), and scaled by how well the target is lit. A positive score adds
// score x detection speed x step to the target's awareness, records where it was seen and raises
// EventSee. Evidence near the eye whose tampered state differs from the perception's memory is scored
// the same way and, when seen, investigated.
//
// Cheap tests come first: the occlusion ray is cast and the light measured only for a target inside
// the volumes. When the light at a target cannot be measured the run stops there for this tick.
#include "perception/core/PerceptionSystem.h"
#include "perception/core/TSensor.h"
#include "perception/core/Tracker.h"
#include "perception/senses/Optometry.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/runtime/IdMap.h"
#include "platform/scene/Event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vigil
{

class Evidence;
class Perception;
class SceneObject;

// What the designer sets on a sight sense. A copy of the sense copies all of it, so a new setting
// needs no hand-written copy.
struct SeeSettings
{
    NumberSource m_DetectionSpeed = ConstantNumber(1.0); // awareness per second at score 1
    std::int32_t m_LayerMask = -5;  // layers whose colliders can occlude; every layer but 2
    ObjectSource m_Optics = SelfSource(); // the eye object; the perception's own object when it yields none
    Vec3 m_OffsetPosition;          // eye offset, in the perception object's rotation (not the eye's)
    Vec3 m_OffsetRotation;          // Euler degrees, applied after the eye object's rotation
    bool m_UseLuminance = true;
    NumberSource m_DimThreshold = ConstantNumber(0.25);     // luminance below which a target is invisible
    NumberSource m_LitThreshold = ConstantNumber(0.75);     // luminance at and above which light does not reduce the score
    NumberSource m_PrimaryAngle = ConstantNumber(120.0);    // full opening of the primary cone, degrees
    NumberSource m_PrimaryRadius = ConstantNumber(3.0);     // horizontal reach of the primary volume
    NumberSource m_PrimaryHeight = ConstantNumber(2.5);     // full vertical extent of the primary volume, centred on the eye
    NumberSource m_PeripheralRadius = ConstantNumber(2.0);  // width of the band beyond the primary reach
    NumberSource m_PeripheralAngle = ConstantNumber(120.0); // full width of the band beyond the primary cone, degrees
    NumberSource m_PeripheralHeight = ConstantNumber(0.0);  // full extent of the band beyond the primary height
};

class SensorSee : public TTimedSensor, public SeeSettings
{
public:
    // At most this many hits of one occlusion ray are examined.
    static constexpr int HITS = 64;
    // The occlusion ray stops this far short of the target, so its own surface is not crossed.
    static constexpr float RAY_OFFSET = 0.005f;

    SensorSee();
    // A copy takes the settings; what was seen and when it last ran stay behind.
    SensorSee(const SensorSee& other);
    SensorSee& operator=(const SensorSee&) = delete;

    std::string Title() const override { return "See"; }
    std::string_view Category() const override { return "See"; }
    std::string_view Description() const override
    {
        return "Allows characters to use their vision sight to detect changes in the scene";
    }
    std::unique_ptr<TSensor> Clone() const override { return std::make_unique<SensorSee>(*this); }
    void Describe(FieldVisitor& v) override
    {
        TTimedSensor::Describe(v);
        v("m_DetectionSpeed", m_DetectionSpeed);
        v("m_LayerMask", m_LayerMask);
        v("m_Optics", m_Optics);
        v("m_OffsetPosition", m_OffsetPosition);
        v("m_OffsetRotation", m_OffsetRotation);
        v("m_UseLuminance", m_UseLuminance);
        v("m_DimThreshold", m_DimThreshold);
        v("m_LitThreshold", m_LitThreshold);
        v("m_PrimaryAngle", m_PrimaryAngle);
        v("m_PrimaryRadius", m_PrimaryRadius);
        v("m_PrimaryHeight", m_PrimaryHeight);
        v("m_PeripheralRadius", m_PeripheralRadius);
        v("m_PeripheralAngle", m_PeripheralAngle);
        v("m_PeripheralHeight", m_PeripheralHeight);
    }

    // The eye, read now; the zero vector and identity while the sensor has no perception.
    Vec3 OpticsPosition() const;
    Quat OpticsRotation() const;
    // Whether the target would score above 0 now, with freshly read settings. Changes nothing;
    // false for null, without a perception, or when the light at the target cannot be measured.
    bool CanSee(SceneObject* target) const;
    // Where the target was last seen; the zero vector for null or a target never seen.
    Vec3 GetPositionLastSeen(const SceneObject* target) const;

    // Score of one band: 1 inside `limit`, falling linearly to 0 across `peripheral` beyond it,
    // -1 outside both (and 0 beyond the limit when there is no band).
    static float CalculateScore(float value, float limit, float peripheral);
    static float MinScore(float a, float b, float c);
    // The cone's score of a target at `local` (in the eye's frame): CalculateScore of its angle to
    // the forward axis.
    static float ConeScore(Vec3 local, const Optometry& o);

    // Once per run for each tracked target seen with a positive score.
    Event<SceneObject*> EventSee;

    void Sense() override;
    // Asks the light manager for the light at every target this split run found in view.
    void Gather() override;

protected:
    void OnUpdate() override {}
    void OnPhysicsStep() override { TickTiming(); }
    void OnRun(float step) override;
    bool PrepareRun(float step) override;
    void ApplyRun() override;

private:
    void ReserveMemory();
    // A score, or the failure to measure the light at the target.
    struct Sighting
    {
        float score = 0.0f;
        bool measured = true;
    };

    Optometry Measure() const;
    Sighting Score(SceneObject& target, const Optometry& optometry) const;
    // The score of the target at `position` before the light: the volumes, the camouflage and what
    // stands in between. With `concurrent` it only reads, and a setting that is not a constant sets
    // `deferred` instead of being read.
    float ScoreUnlit(SceneObject& target, Vec3 position, const Optometry& o, bool concurrent, bool& deferred) const;
    // The score scaled by the light at the target.
    Sighting Light(float score, SceneObject& target, const Optometry& o) const;
    // How much of the target the colliders along the ray hide, in [0, 1]; `hit` tells whether the
    // ray met anything at all.
    float CalculateOcclusion(Vec3 position, Vec3 direction, SceneObject& target, bool& hit, bool concurrent,
                             bool& deferred) const;
    // Evidence near the eye; false when the light could not be measured (the run ends).
    bool LookAtEvidence(Perception& perception, const Optometry& o);
    void Seen(Perception& perception, const TrackerRef& tracker, SceneObject& target, float score, float speed, float step);

    // A split run (see PerceptionSystem): what it planned with, and what each target gave.
    struct Glimpse
    {
        TrackerRef tracker;
        Vec3 position;
        float score = 0.0f;    // before the light
        bool deferred = false; // scored in its place instead
    };
    float m_SplitSpeed = 0.0f;
    Optometry m_SplitOptometry;
    std::vector<Glimpse> m_SplitTargets;

    std::vector<Evidence*> m_EvidenceNearby; // reused search results
    IdMap<Vec3> m_PositionsLastSeen;         // by target identity; never cleared
};

} // namespace vigil
