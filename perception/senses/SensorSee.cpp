#include "perception/senses/SensorSee.h"

#include "perception/core/Perception.h"
#include "perception/senses/Camouflage.h"
#include "perception/senses/Evidence.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/Obstruction.h"
#include "perception/senses/SpatialHashEvidence.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HitBuffer.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace vigil
{

namespace
{
// Directions shorter than this are treated as no direction at all.
constexpr float MIN_RAY_LENGTH = 0.00001f;

float Read(const NumberSource& source, const ScriptArgs& args) { return static_cast<float>(source.Get(args)); }
} // namespace

SensorSee::SensorSee() { ReserveMemory(); }

void SensorSee::ReserveMemory()
{
    // Room for the targets a guard usually tracks, so the first sighting in play allocates nothing.
    m_PositionsLastSeen.Reserve(8);
}

SensorSee::SensorSee(const SensorSee& other) : TTimedSensor(other), SeeSettings(other)
{
    m_LastUpdateTime = -999.0f; // runtime state: a copy has never run
    ReserveMemory();
}

float SensorSee::CalculateScore(float value, float limit, float peripheral)
{
    if (limit + peripheral < value)
        return -1.0f;
    if (value <= limit)
        return 1.0f;
    if (peripheral > FLOAT_EPSILON)
        return 1.0f - (value - limit) / peripheral;
    return 0.0f;
}

float SensorSee::MinScore(float a, float b, float c) { return std::min(a, std::min(b, c)); }

Optometry SensorSee::Measure() const
{
    Optometry o;
    const Perception* perception = GetPerception();
    if (perception == nullptr)
        return o;
    const ScriptArgs& args = perception->Args();
    const SceneObject& self = perception->GetObject();
    const SceneObject* eye = m_Optics.Get(args);
    if (eye == nullptr)
        eye = &self;
    // Offsets are usually zero; then the eye's own transform is the answer, without quaternion work.
    o.opticsPosition = eye->GetPosition();
    if (m_OffsetPosition != Vec3())
        o.opticsPosition += self.GetRotation() * m_OffsetPosition;
    o.opticsRotation = eye->GetRotation();
    if (m_OffsetRotation != Vec3())
        o.opticsRotation = o.opticsRotation * Quat::Euler(m_OffsetRotation);
    o.dimThreshold = Read(m_DimThreshold, args);
    o.litThreshold = Read(m_LitThreshold, args);
    o.primaryRadius = Read(m_PrimaryRadius, args);
    o.peripheralRadius = Read(m_PeripheralRadius, args);
    o.primaryAngleHalf = Read(m_PrimaryAngle, args) * 0.5f;
    o.peripheralAngleHalf = Read(m_PeripheralAngle, args) * 0.5f;
    o.primaryHeightHalf = Read(m_PrimaryHeight, args) * 0.5f;
    o.peripheralHeightHalf = Read(m_PeripheralHeight, args) * 0.5f;
    o.PrepareCone();
    return o;
}

Vec3 SensorSee::OpticsPosition() const { return Measure().opticsPosition; }

Quat SensorSee::OpticsRotation() const { return Measure().opticsRotation; }

namespace
{
// The question sight puts to each hit before any walk: a plain solid (not a trigger, no Obstruction,
// not part of the target or of the looking object) hides the target whatever else the ray crosses.
// It notes what it passed over, so that only a ray that crossed obstructions needs every hit. It may
// run on worker threads: it only reads the scene.
struct PlainSolidFilter
{
    const SceneObject* target;
    const SceneObject* self;
    bool sawHit = false;
    bool sawObstruction = false;

    static bool Accept(void* context, const Collider& collider)
    {
        auto& f = *static_cast<PlainSolidFilter*>(context);
        f.sawHit = true;
        const SceneObject& object = collider.GetObject();
        if (object.GetComponent<Obstruction>() != nullptr)
        {
            f.sawObstruction = true;
            return false;
        }
        return !collider.m_IsTrigger && !object.IsChildOf(*f.target) && !object.IsChildOf(*f.self);
    }
};
} // namespace

float SensorSee::CalculateOcclusion(Vec3 position, Vec3 direction, SceneObject& target, bool& hit, bool concurrent,
                                   bool& deferred) const
{
    hit = false;
    const Perception* perception = GetPerception();
    if (perception == nullptr)
        return 0.0f;
    SceneObject& self = perception->GetObject();
    const float dist = direction.Magnitude();
    const Vec3 unit = dist > MIN_RAY_LENGTH ? direction / dist : Vec3();
    const float reach = std::max(dist - RAY_OFFSET, 0.0f);
    const auto mask = static_cast<std::uint32_t>(m_LayerMask);
    PhysicsQuery& physics = Physics::Of(perception->GetRuntime());
    // Most rays either meet a plain solid or nothing at all: an any-hit ray answers both, stopping
    // at the first solid it finds. A solid anywhere along the ray hides fully, wherever it lies
    // among the obstructions, so the order of the hits does not matter.
    PlainSolidFilter solid{&target, &self};
    if (physics.RaycastAny(position, unit, reach, HitFilter(PlainSolidFilter::Accept, &solid), mask,
                           TriggerQuery::Collide))
    {
        hit = true;
        return 1.0f;
    }
    if (!solid.sawHit)
        return 0.0f;
    if (!solid.sawObstruction)
    {
        hit = true; // only hits that sight passes over
        return 0.0f;
    }
    // Obstructions and no solid: their dampings add up, read in order of distance.
    // A buffer per call: an obstruction's damping setting may itself ask something of sight.
    HitBuffer<HITS> hits;
    const int count = physics.RaycastAll(position, unit, reach, hits.data(), HITS, mask, TriggerQuery::Collide);
    if (count == 0)
        return 0.0f;
    hit = true;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const Collider& collider = *hits[i].collider;
        SceneObject& object = collider.GetObject();
        Obstruction* obstruction = object.GetComponent<Obstruction>();
        if (collider.m_IsTrigger && obstruction == nullptr)
            continue;
        if (object.IsChildOf(target) || object.IsChildOf(self))
            continue;
        if (obstruction == nullptr)
            return 1.0f;
        if (!concurrent)
            sum += obstruction->GetSightDamp(&self);
        else if (!obstruction->IsActiveAndEnabled())
            continue;
        else if (const double* damping = obstruction->m_SightDamping.Fixed())
            sum += static_cast<float>(*damping);
        else
        {
            deferred = true; // a setting that must be read in its place, in order
            return 0.0f;
        }
    }
    return Clamp(sum, 0.0f, 1.0f);
}

float SensorSee::ConeScore(Vec3 local, const Optometry& o)
{
    // The cosine settles most targets; the margin covers the rounding of the arc cosine, so a target
    // near a boundary, or in the band, gets the very angle (and score) the angle test gives.
    const float length = std::sqrt(local.SqrMagnitude());
    if (o.coneByCosine && length >= 1e-15f)
    {
        const float cosine = local.z / length;
        if (cosine < o.cosOuterHalf - Optometry::CONE_COSINE_MARGIN)
            return -1.0f;
        if (cosine > o.cosPrimaryHalf + Optometry::CONE_COSINE_MARGIN)
            return 1.0f;
    }
    return CalculateScore(Vec3::Angle(local, Vec3::Forward()), o.primaryAngleHalf, o.peripheralAngleHalf);
}

float SensorSee::ScoreUnlit(SceneObject& target, Vec3 position, const Optometry& o, bool concurrent, bool& deferred) const
{
    const Perception* perception = GetPerception();
    if (perception == nullptr)
        return 0.0f;
    const Vec3 toTarget = position - o.opticsPosition;
    const Vec3 local = o.opticsRotation.InverseRotate(toTarget); // x right, y up, z forward

    // The cheap bands first: most targets are out of reach.
    const float distance = std::sqrt(local.x * local.x + local.z * local.z); // horizontal only
    const float sd = CalculateScore(distance, o.primaryRadius, o.peripheralRadius);
    if (sd <= 0.0f)
        return 0.0f;
    const float sh = CalculateScore(std::fabs(local.y), o.primaryHeightHalf, o.peripheralHeightHalf);
    if (sh <= 0.0f)
        return 0.0f;
    const float sa = ConeScore(local, o);
    float score = MinScore(sd, sa, sh);
    // Outside the volumes nothing is seen, whatever the camouflage (a negative damping must not
    // reveal a target behind the eye).
    if (score <= 0.0f)
        return 0.0f;

    SceneObject& self = perception->GetObject();
    if (auto* camouflage = target.GetComponent<Camouflage>())
    {
        if (!concurrent)
            score = std::min(score - camouflage->GetSightDamp(&self), 1.0f);
        else if (!camouflage->IsActiveAndEnabled())
            score = std::min(score - 0.0f, 1.0f);
        else if (const double* damping = camouflage->m_SightDamping.Fixed())
            score = std::min(score - static_cast<float>(*damping), 1.0f);
        else
        {
            deferred = true;
            return 0.0f;
        }
    }
    if (score <= 0.0f)
        return 0.0f;

    bool hit = false;
    const float occlusion = CalculateOcclusion(o.opticsPosition, toTarget, target, hit, concurrent, deferred);
    if (deferred)
        return 0.0f;
    if (hit)
        score = std::max(score - occlusion, 0.0f);
    return score;
}

SensorSee::Sighting SensorSee::Light(float score, SceneObject& target, const Optometry& o) const
{
    if (!m_UseLuminance)
        return {score, true};
    const LuminanceReading lum = GetPerception()->GetRuntime().Service<LuminanceManager>().LuminanceAt(&target);
    if (!lum.Ok())
        return {0.0f, false}; // the manager has logged it
    if (lum.value < o.dimThreshold)
        return {};
    if (lum.value >= o.litThreshold)
        return {score, true};
    const float span = o.litThreshold - o.dimThreshold;
    const float t = span != 0.0f ? Clamp((lum.value - o.dimThreshold) / span, 0.0f, 1.0f) : 0.0f;
    return {score * t, true};
}

SensorSee::Sighting SensorSee::Score(SceneObject& target, const Optometry& o) const
{
    if (GetPerception() == nullptr)
        return {};
    bool deferred = false;
    const float score = ScoreUnlit(target, target.GetPosition(), o, false, deferred);
    if (score <= 0.0f)
        return {};
    return Light(score, target, o);
}

bool SensorSee::CanSee(SceneObject* target) const
{
    if (target == nullptr || GetPerception() == nullptr)
        return false;
    const Sighting sighting = Score(*target, Measure());
    return sighting.measured && sighting.score > FLOAT_EPSILON;
}

Vec3 SensorSee::GetPositionLastSeen(const SceneObject* target) const
{
    if (target == nullptr)
        return {};
    const Vec3* position = m_PositionsLastSeen.Find(target->GetInstanceId());
    return position != nullptr ? *position : Vec3();
}

bool SensorSee::LookAtEvidence(Perception& perception, const Optometry& o)
{
    // Evidence whose state differs from what this perception remembers. By index: a listener of the
    // notice may run this sensor again, which refills the list.
    SceneObject& self = perception.GetObject();
    SpatialHashEvidence::Find(perception.GetRuntime(), o.opticsPosition, o.primaryRadius + o.peripheralRadius, m_EvidenceNearby);
    for (std::size_t i = 0; i < m_EvidenceNearby.size(); ++i)
    {
        Evidence& evidence = *m_EvidenceNearby[i];
        if (!evidence.m_OnSight)
            continue;
        if (evidence.IsTampered() == perception.GetEvidence(evidence.GetTag(&self)))
            continue;
        const Sighting sighting = Score(evidence.GetObject(), o);
        if (!sighting.measured)
            return false;
        if (sighting.score > FLOAT_EPSILON)
            perception.InvestigateEvidence(evidence);
    }
    return true;
}

void SensorSee::Seen(Perception& perception, const TrackerRef& tracker, SceneObject& target, float score, float speed,
                     float step)
{
    perception.AddAwareness(tracker, score * speed * step, 1.0f);
    m_PositionsLastSeen.Insert(target.GetInstanceId()) = target.GetPosition();
    if (Trace* trace = Tracing(perception.GetRuntime()))
        trace->Record(&perception.GetObject(), TraceEvents::See,
                      {{TraceEvents::See.target, TraceName(&target)},
                       {TraceEvents::See.score, static_cast<double>(score)}});
    EventSee.Raise(&target);
}

void SensorSee::OnRun(float step)
{
    Perception* perception = GetPerception();
    if (perception == nullptr)
        return;
    const float speed = Read(m_DetectionSpeed, perception->Args());
    const Optometry o = Measure();
    if (!LookAtEvidence(*perception, o))
        return;
    perception->ForEachTracker([&](const TrackerRef& tracker) {
        SceneObject* target = tracker.GetTarget();
        if (target == nullptr)
            return true; // destroyed
        const Sighting sighting = Score(*target, o);
        if (!sighting.measured)
            return false; // light could not be measured: the run ends here
        if (sighting.score > FLOAT_EPSILON)
            Seen(*perception, tracker, *target, sighting.score, speed, step);
        return true;
    });
}

bool SensorSee::PrepareRun(float)
{
    Perception* perception = GetPerception();
    if (perception == nullptr)
        return false;
    // Every number the run reads must be a constant, and the eye the perception's own object.
    for (const NumberSource* source : {&m_DetectionSpeed, &m_DimThreshold, &m_LitThreshold, &m_PrimaryAngle, &m_PrimaryRadius,
                                       &m_PrimaryHeight, &m_PeripheralRadius, &m_PeripheralAngle, &m_PeripheralHeight})
        if (source->Fixed() == nullptr)
            return false;
    // Asked of its kind, not read: a reading of some kinds would draw from the generator out of turn.
    if (const auto* eye = m_Optics.GetKind(); eye != nullptr && dynamic_cast<const GetSceneObjectSelf*>(eye) == nullptr)
        return false;
    m_SplitSpeed = static_cast<float>(*m_DetectionSpeed.Fixed());
    m_SplitOptometry = Measure();
    m_SplitTargets.clear();
    // Positions are read now, so that the sense pass finds every transform up to date. Nothing
    // tracks or untracks here: the list is read as it stands.
    std::as_const(*perception).ForEachTracker([&](const Tracker& tracker) {
        const SceneObject* target = tracker.GetTarget();
        m_SplitTargets.push_back({TrackerRef(*perception->GetCortex().Pool(), tracker),
                                  target != nullptr ? target->GetPosition() : Vec3(), 0.0f, false});
    });
    return true;
}

void SensorSee::Sense()
{
    for (Glimpse& g : m_SplitTargets)
        if (SceneObject* target = g.tracker.GetTarget())
            g.score = ScoreUnlit(*target, g.position, m_SplitOptometry, true, g.deferred);
}

void SensorSee::Gather()
{
    const Perception* perception = GetPerception();
    if (perception == nullptr || !m_UseLuminance)
        return;
    LuminanceManager& light = perception->GetRuntime().Service<LuminanceManager>();
    // The targets ApplyRun will light: the rest score 0 before the light.
    for (const Glimpse& g : m_SplitTargets)
        if (!g.deferred && g.score > 0.0f)
            if (SceneObject* target = g.tracker.GetTarget())
                light.Request(*target);
}

void SensorSee::ApplyRun()
{
    Perception* perception = GetPerception();
    const Optometry& o = m_SplitOptometry;
    if (!LookAtEvidence(*perception, o))
        return;
    // A listener (of the evidence, or of this very run) may change things: from then on each target
    // is scored anew, as a whole run scores it. Only scoring, the light and a sighting run other
    // code, so the stamp is looked at again after those.
    bool fresh = SenseStamp::Of(*perception) == m_SplitStamp;
    for (const Glimpse& g : m_SplitTargets)
    {
        SceneObject* target = g.tracker.GetTarget();
        if (target == nullptr)
            continue;
        Sighting sighting;
        if (g.deferred || !fresh)
            sighting = Score(*target, o);
        else if (g.score > 0.0f)
            sighting = Light(g.score, *target, o);
        else
            continue; // nothing seen, nothing ran
        if (!sighting.measured)
            return; // light could not be measured: the run ends here
        if (sighting.score > FLOAT_EPSILON)
            Seen(*perception, g.tracker, *target, sighting.score, m_SplitSpeed, m_SplitStep);
        fresh = fresh && SenseStamp::Of(*perception) == m_SplitStamp;
    }
}

} // namespace vigil
