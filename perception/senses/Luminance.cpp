/*
 * Measures what one light adds at a target, and keeps the component registered with the
 * LuminanceManager while it is enabled. Both measuring calls run through Contribution, which picks
 * a formula by light type, lets Occlude take away what the ray meets and scales the rest by the
 * multiplier. The concurrent call writes no member and gives up through `deferred` where a setting
 * would have to be evaluated, so its caller must then measure again in place. Changes of the light
 * are passed on to the manager through an event connection held only while enabled.
 */
#include "perception/senses/Luminance.h"

#include "perception/senses/LuminanceManager.h"
#include "perception/senses/Obstruction.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HitBuffer.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vigil
{

namespace
{
constexpr const char* AREA_FAILURE = "Area lights are not Luminance types supported";
constexpr const char* DISC_FAILURE = "Disc lights are not Luminance types supported";
constexpr const char* TYPE_FAILURE = "Light type is out of range for Luminance";

// Light settings the engine keeps non-negative; a square root of a negative would be NaN.
float Root(float x) { return std::sqrt(std::max(x, 0.0f)); }
} // namespace

Luminance::Luminance() = default;

// Copies the base and the designer's settings only. The light, the event connection and the
// manager's bookkeeping start at their defaults, so two components never hold the same connection.
Luminance::Luminance(const Luminance& other) : Component(other), LuminanceSettings(other) {}

void Luminance::OnCreate()
{
    m_Light = Ref<LightSource>(GetObject().GetComponent<LightSource>());
    m_Args = ScriptArgs(GetObject());
}

void Luminance::OnEnable()
{
    GetRuntime().Service<LuminanceManager>().Insert(this);
    Listen();
}

void Luminance::OnDisable()
{
    StopListening();
    // Never creates the manager: when it is gone (the runtime winding down) there is nothing to leave.
    if (auto* manager = GetRuntime().GetServices().Find<LuminanceManager>())
        manager->Remove(this);
}

void Luminance::SetLight(LightSource* light)
{
    // The connection id belongs to the old light's event, so it must be removed before m_Light
    // changes. A disabled component just stores the new light, and OnEnable connects it later.
    StopListening();
    m_Light = Ref<LightSource>(light);
    if (IsActiveAndEnabled())
    {
        Listen();
        if (auto* manager = GetRuntime().GetServices().Find<LuminanceManager>())
            manager->Refresh(this);
    }
}

void Luminance::Listen()
{
    // Zero means not connected, so a repeated call adds no second connection.
    if (LightSource* light = m_Light.Get(); light != nullptr && m_LightChange == 0)
        m_LightChange = light->EventChange.Add([this](LightSource&) {
            if (auto* manager = GetRuntime().GetServices().Find<LuminanceManager>())
                manager->Refresh(this);
        });
}

void Luminance::StopListening()
{
    if (LightSource* light = m_Light.Get())
        light->EventChange.Remove(m_LightChange);
    m_LightChange = 0;
}

// Subtracts the damping of each obstruction hit from `result`; one collider without an Obstruction
// returns 0 whatever was subtracted before. The result may turn negative: 0.5 less a damping of
// 0.8 gives -0.3.
float Luminance::Occlude(float result, Vec3 origin, Vec3 direction, float distance, const SceneObject& target,
                         bool excludeTarget, bool concurrent, bool& deferred) const
{
    // A buffer per call: an obstruction's damping setting may itself measure light.
    HitBuffer<HITS> hits;
    const int count = Physics::Of(GetRuntime()).RaycastAll(origin, direction, distance, hits.data(), HITS,
                                                           static_cast<std::uint32_t>(m_LayerMask), TriggerQuery::Ignore);
    for (int i = 0; i < count; ++i)
    {
        SceneObject& hitObject = hits[i].collider->GetObject();
        // The ray ends just short of the target's position, usually inside its own colliders,
        // which would otherwise shade it.
        if (excludeTarget && hitObject.IsChildOf(target))
            continue;
        auto* obstruction = hitObject.GetComponent<Obstruction>();
        if (obstruction == nullptr)
            return 0.0f;
        if (!concurrent)
            result -= obstruction->GetSightDamp(const_cast<SceneObject*>(&target));
        else if (!obstruction->IsActiveAndEnabled())
            result -= 0.0f;
        else if (const double* damping = obstruction->m_SightDamping.Fixed())
            result -= static_cast<float>(*damping);
        else
        {
            deferred = true; // a setting that must be read in its place, in order
            return 0.0f;
        }
    }
    return result;
}

LuminanceReading Luminance::Contribution(SceneObject* target, bool concurrent, bool& deferred)
{
    LightSource* light = m_Light.Get();
    if (target == nullptr || light == nullptr || !light->IsActiveAndEnabled())
        return {};
    const double* multiplier = m_Multiplier.Fixed();
    if (concurrent && multiplier == nullptr)
    {
        deferred = true; // read with the target, in its place
        return {};
    }
    // The multiplier is evaluated with the measured object as its target. Concurrent calls must
    // skip this write because several threads may share m_Args.
    if (!concurrent && m_Args.GetTarget() != target)
        m_Args.Target = Ref<SceneObject>(target);

    const SceneObject& lightObject = light->GetObject();
    const Vec3 L = lightObject.GetPosition();
    const Vec3 T = target->GetPosition();
    const Vec3 d = T - L;
    float raw = 0.0f;
    switch (light->Type())
    {
    case LightType::Spot:
    {
        const Vec3 forward = lightObject.GetForward();
        const float angle = Vec3::Angle(d, forward);
        const float outer = light->SpotAngle() * 0.5f;
        const float inner = light->InnerSpotAngle() * 0.5f;
        // Written as a negated comparison so that a zero or NaN half angle is rejected too, before
        // it becomes the divisor of the falloff.
        if (angle > outer || !(outer > std::numeric_limits<float>::denorm_min()))
            return {};
        // The distance along the light's axis, in its own frame.
        const float depth = std::fabs(Vec3::Dot(d, forward));
        if (!(light->Range() > 0.0f) || depth > light->Range())
            return {};
        // Divided by the outer half angle, not the width of the soft band: the edge keeps some light.
        const float falloff = angle > inner ? (angle - inner) / outer : 0.0f;
        // With angles of 60 and 30 degrees, outer is 30 and inner 15. At 24 degrees the falloff is
        // 9 / 30 = 0.3; with depth 5, range 10 and intensity 2 the root of 0.5 * 2 * 0.7 gives
        // about 0.84.
        raw = Root((1.0f - depth / light->Range()) * light->m_Intensity * (1.0f - falloff));
        raw = Occlude(raw, L, d, std::max(d.Magnitude() - RAY_OFFSET, 0.0f), *target, true, concurrent, deferred);
        break;
    }
    case LightType::Point:
    {
        const float dist = d.Magnitude();
        // A distance is never negative, so getting past this test also means the range is above
        // zero for the division.
        if (light->Range() <= dist)
            return {};
        raw = Root((1.0f - dist / light->Range()) * light->m_Intensity);
        raw = Occlude(raw, L, d, std::max(dist - RAY_OFFSET, 0.0f), *target, true, concurrent, deferred);
        break;
    }
    case LightType::Directional:
        raw = Occlude(light->m_Intensity, T, -lightObject.GetForward(), std::numeric_limits<float>::infinity(),
                      *target, false, concurrent, deferred);
        break;
    case LightType::Area:
        deferred = concurrent; // failures are logged in order
        return {0.0f, AREA_FAILURE};
    case LightType::Disc:
        deferred = concurrent;
        return {0.0f, DISC_FAILURE};
    default:
        deferred = concurrent;
        return {0.0f, TYPE_FAILURE};
    }
    // Once `deferred` is set, the 0 from Occlude does not mean a blocked light.
    if (deferred)
        return {};
    // A concurrent call always has a constant multiplier here, because the early test turned the
    // others away, so Get runs only in place.
    return {raw * static_cast<float>(multiplier != nullptr ? *multiplier : m_Multiplier.Get(m_Args)), nullptr};
}

LuminanceReading Luminance::IntensityTo(SceneObject* target)
{
    bool deferred = false;
    return Contribution(target, false, deferred);
}

// The casts hold only while Contribution and Occlude keep every write and every evaluated setting
// out of their concurrent branches.
bool Luminance::IntensityToConcurrently(const SceneObject& target, LuminanceReading& reading) const
{
    bool deferred = false;
    // Reads only when concurrent: the target is not written, nor the arguments.
    reading = const_cast<Luminance*>(this)->Contribution(const_cast<SceneObject*>(&target), true, deferred);
    return !deferred;
}

} // namespace vigil
