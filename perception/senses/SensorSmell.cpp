#include "perception/senses/SensorSmell.h"

#include "perception/core/Perception.h"
#include "perception/senses/Obstruction.h"
#include "perception/senses/Scent.h"
#include "perception/senses/SmellManager.h"
#include "perception/senses/SpatialHashScent.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>
#include <limits>

namespace vigil
{

SensorSmell::SensorSmell() { ReserveLists(); }

SensorSmell::SensorSmell(const SensorSmell& other) : TTimedSensor(other), SmellSettings(other)
{
    m_LastUpdateTime = -999.0f;
    ReserveLists();
}

void SensorSmell::ReserveLists()
{
    // Room for the markers and tags a nose usually meets, so its first trails in play allocate nothing.
    m_ScentsNearby.reserve(32);
    m_Traces.reserve(4);
    m_PreviousTraces.reserve(4);
}

const ScriptArgs& SensorSmell::Args() const
{
    static const ScriptArgs none;
    const Perception* perception = GetPerception();
    return perception != nullptr ? perception->Args() : none;
}

float SensorSmell::MinIntensity() const { return static_cast<float>(m_MinIntensity.Get(Args())); }

float SensorSmell::Radius() const { return static_cast<float>(m_Radius.Get(Args())); }

const SensorSmell::Trace* SensorSmell::Find(std::string_view tag) const
{
    for (std::size_t i = 0; i < m_TraceCount; ++i)
        if (m_Traces[i].Tag == tag)
            return &m_Traces[i];
    return nullptr;
}

SensorSmell::Trace* SensorSmell::Find(std::string_view tag)
{
    return const_cast<Trace*>(static_cast<const SensorSmell*>(this)->Find(tag));
}

float SensorSmell::GetIntensity() const
{
    float highest = 0.0f;
    for (const Trace& trace : Traces())
        highest = std::max(highest, trace.Score);
    return highest;
}

float SensorSmell::GetIntensity(std::string_view scentTag) const
{
    const Trace* trace = Find(scentTag);
    return trace != nullptr ? trace->Score : 0.0f;
}

std::int32_t SensorSmell::GetScentId(std::string_view scentTag) const
{
    const Trace* trace = Find(scentTag);
    return trace != nullptr ? trace->ScentId : Scent::SCENT_ID_NONE;
}

std::string SensorSmell::GetMostIntenseScent() const
{
    const Trace* best = nullptr;
    for (const Trace& trace : Traces())
        if (best == nullptr || trace.Score > best->Score)
            best = &trace;
    return best != nullptr ? best->Tag : std::string();
}

bool SensorSmell::CanSmell(const StimulusScent& stimulus) const
{
    const Perception* perception = GetPerception();
    if (perception == nullptr)
        return false;
    SceneObject& nose = perception->GetObject();
    const float d = Vec3::Distance(nose.GetPosition(), stimulus.Position());
    const float radius = stimulus.Radius();
    if (!(radius >= d))
        return false; // beyond its reach (or a NaN reach); exactly at the reach is still tested
    // A stimulus of no reach smelled right at its spot is at its edge: value 0, not 0 / 0.
    float value = radius > 0.0f ? (1.0f - d / radius) * stimulus.Intensity() : 0.0f;
    if (m_UseObstruction.m_Enabled)
        value -= Obstruction::GetScentDamp(stimulus.Position(), &nose, m_UseObstruction.MaskOr());
    if (value < perception->GetRuntime().Service<SmellManager>().Dissipation())
        return false;
    return value >= MinIntensity();
}

float SensorSmell::CalculateScore(float radius, const Scent& marker) const
{
    const Perception* perception = GetPerception();
    if (perception == nullptr)
        return 0.0f;
    SceneObject& nose = perception->GetObject();
    const Vec3 position = marker.Position();
    const float d = Vec3::Distance(nose.GetPosition(), position);
    const float ratio = marker.Ratio();
    const float reach = ratio * radius;
    // Nothing beyond the spread, and nothing from a marker of no spread (just dropped).
    if (!(reach > 0.0f) || d > reach)
        return 0.0f;
    float score = (1.0f - d / reach) * (1.0f - ratio);
    if (m_UseObstruction.m_Enabled)
        score -= Obstruction::GetScentDamp(position, &nose, m_UseObstruction.MaskOr());
    return std::max(score, 0.0f);
}

void SensorSmell::OnRun(float step)
{
    (void)step; // smell keeps no rate: a run looks at what is there now
    Perception* perception = GetPerception();
    if (perception == nullptr)
        return;
    const float radius = Radius();
    const float min = MinIntensity();

    Runtime& runtime = perception->GetRuntime();
    const bool tracing = Tracing(runtime) != nullptr;
    if (tracing)
    {
        // Keep the last run's traces to report what changed.
        if (m_PreviousTraces.size() < m_TraceCount)
            m_PreviousTraces.resize(m_TraceCount);
        for (std::size_t i = 0; i < m_TraceCount; ++i)
        {
            m_PreviousTraces[i].ScentId = m_Traces[i].ScentId;
            m_PreviousTraces[i].Score = m_Traces[i].Score;
            m_PreviousTraces[i].Tag.assign(m_Traces[i].Tag);
        }
        m_PreviousCount = m_TraceCount;
    }
    m_TraceCount = 0;

    SpatialHashScent::Find(runtime, perception->GetObject().GetPosition(), radius, m_ScentsNearby);
    for (const Scent* marker : m_ScentsNearby)
    {
        if (marker == nullptr || !marker->IsActiveAndEnabled())
            continue;
        const float score = CalculateScore(radius, *marker);
        if (!(score > std::numeric_limits<float>::denorm_min()) || score < min)
            continue;
        const std::string& tag = marker->ScentTag();
        if (Trace* trace = Find(tag))
        {
            // Strictly greater: on equal scores the marker found first stays.
            if (score > trace->Score)
            {
                trace->ScentId = marker->Id();
                trace->Score = score;
            }
            continue;
        }
        if (m_TraceCount == m_Traces.size())
            m_Traces.emplace_back();
        Trace& slot = m_Traces[m_TraceCount++];
        slot.ScentId = marker->Id();
        slot.Score = score;
        slot.Tag.assign(tag); // reuses the slot's storage once it has held a tag this long
    }

    if (tracing)
        RecordChanges(*perception);
}

namespace
{
// A marker as traces name it: its place in its tag's pool, counted from 1 (0 when gone). Its id is
// unique in the process and would differ between two runs of one level.
std::int64_t MarkerNumber(Runtime& runtime, const std::string& tag, std::int32_t scentId)
{
    const auto* pool = runtime.Service<SmellManager>().GetScents(tag);
    if (pool == nullptr)
        return 0;
    const auto& markers = pool->Markers();
    for (std::size_t i = 0; i < markers.size(); ++i)
        if (markers[i]->Id() == scentId)
            return static_cast<std::int64_t>(i) + 1;
    return 0;
}
} // namespace

void SensorSmell::RecordChanges(Perception& perception)
{
    vigil::Trace* trace = Tracing(perception.GetRuntime());
    if (trace == nullptr)
        return;
    const auto previous = [this](std::string_view tag) -> const Trace* {
        for (std::size_t i = 0; i < m_PreviousCount; ++i)
            if (m_PreviousTraces[i].Tag == tag)
                return &m_PreviousTraces[i];
        return nullptr;
    };
    // A trace changes when its tag is new or another marker now scores best; a score that only
    // moves as the same marker ages is not a change.
    for (const Trace& current : Traces())
    {
        const Trace* before = previous(current.Tag);
        if (before == nullptr || before->ScentId != current.ScentId)
            trace->Record(&perception.GetObject(), TraceEvents::Smell,
                          {{TraceEvents::Smell.tag, current.Tag},
                           {TraceEvents::Smell.intensity, static_cast<double>(current.Score)},
                           {TraceEvents::Smell.marker,
                            MarkerNumber(perception.GetRuntime(), current.Tag, current.ScentId)}});
    }
    for (std::size_t i = 0; i < m_PreviousCount; ++i)
    {
        const Trace& lost = m_PreviousTraces[i];
        if (Find(lost.Tag) == nullptr)
            trace->Record(&perception.GetObject(), TraceEvents::SmellLost,
                          {{TraceEvents::SmellLost.tag, lost.Tag},
                           {TraceEvents::SmellLost.intensity, 0.0},
                           {TraceEvents::SmellLost.marker,
                            MarkerNumber(perception.GetRuntime(), lost.Tag, lost.ScentId)}});
    }
}

} // namespace vigil
