/*
 * Carries one scent marker through its life, from drop to expiry. Run places it at its source,
 * stamps the start time and activates the object, which brings OnEnable and the entry in the scent
 * index. OnUpdate switches the object off once its age passes its life, and OnDisable then takes
 * it out of the index and reports completion.
 */
#include "perception/senses/Scent.h"

#include "perception/senses/SmellManager.h"
#include "perception/senses/SpatialHashScent.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"

#include <utility>

namespace vigil
{

Scent::Scent(const Scent& other)
    : Component(other), m_ScentTag(other.m_ScentTag), m_Source(other.m_Source), m_Duration(other.m_Duration),
      m_Level(other.m_Level)
{
}

Scent& Scent::Create(Scene& scene, const std::string& scentTag, SceneObject* parent, SceneObject* source)
{
    SceneObject& object = scene.CreateObject("Scent", parent);
    return object.AddConfiguredComponent<Scent>([&](Scent& scent) {
        scent.m_ScentTag = scentTag;
        scent.m_Source = Ref<SceneObject>(source);
    });
}

void Scent::Run(float duration, float level, Callback onComplete)
{
    SceneObject* source = m_Source.Get();
    if (source == nullptr || source->GetScene().IsBeingDestroyed(*source))
    {
        // Straight back to whoever pools it, without ever being smelled.
        GetObject().SetActiveQuietly(false);
        // Called directly because the callback has not been stored yet, so OnDisable could not
        // pass it on.
        if (onComplete)
            onComplete(*this);
        return;
    }
    // A NaN duration falls to the minimum too.
    m_Duration = duration > DISPEL_MIN_DURATION ? duration : DISPEL_MIN_DURATION;
    m_Level = level;
    m_OnCompleteCallback = std::move(onComplete);
    m_StartTime = GetRuntime().GetTime().GetTime();
    GetObject().SetPositionAndRotation(source->GetPosition(), source->GetRotation());
    m_NextScentId = SCENT_ID_NONE;
    m_PreviousScentId = SCENT_ID_NONE;
    // Comes last, so OnEnable finds this run's place, start time and cleared trail links.
    GetObject().SetActiveQuietly(true);
}

float Scent::Life() const
{
    const double dissipation = GetRuntime().Service<SmellManager>().Dissipation();
    // Duration 10 at dissipation 1 lives 5 seconds. Dissipation is read on every call, so a change
    // also re-ages markers already dropped.
    return static_cast<float>(static_cast<double>(m_Duration) / (dissipation + 1.0));
}

float Scent::Ratio() const
{
    const double dissipation = GetRuntime().Service<SmellManager>().Dissipation();
    // m_Duration is at least DISPEL_MIN_DURATION and dissipation finite and not negative: life > 0.
    const double life = static_cast<double>(m_Duration) / (dissipation + 1.0);
    const double elapsed = GetRuntime().GetTime().GetTime() - m_StartTime;
    return static_cast<float>(elapsed / life);
}

Vec3 Scent::Position() const { return GetObject().GetPosition(); }

void Scent::OnEnable() { SpatialHashScent::Insert(GetRuntime(), this); }

void Scent::OnDisable()
{
    // Must precede the callback: if that runs the marker again, a later removal would take out the
    // new entry.
    SpatialHashScent::Remove(GetRuntime(), this);
    if (m_OnCompleteCallback)
    {
        // On a copy: the callback may run this marker again, which replaces the stored one.
        const Callback callback = m_OnCompleteCallback;
        callback(*this);
    }
}

void Scent::OnUpdate()
{
    if (Ratio() > 1.0f)
        GetObject().SetActiveQuietly(false);
}

void Scent::OnDestroy()
{
    // Keeps the pool from holding a pointer to a destroyed marker.
    if (m_Pool != nullptr)
        m_Pool->Forget(*this);
}

} // namespace vigil
