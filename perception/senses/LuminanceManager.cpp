#include "perception/senses/LuminanceManager.h"

#include "platform/math/MathUtil.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

LuminanceManager::LuminanceManager(Runtime& runtime) : m_Runtime(runtime)
{
    m_ClearTimer = runtime.Service<IntervalScheduler>().Schedule(TIMEOUT_CLEAR_CACHE, ClockMode::UnscaledTime,
                                                                 [this] { ClearCache(); });
}

// The scheduled callback holds `this`, so it must be cancelled before the manager goes away.
LuminanceManager::~LuminanceManager()
{
    if (auto* scheduler = m_Runtime.GetServices().Find<IntervalScheduler>())
        scheduler->Cancel(m_ClearTimer);
}

void LuminanceManager::Insert(Luminance* instance)
{
    if (instance == nullptr)
        return;
    if (m_Instances.Add(instance))
        instance->m_Serial = m_NextSerial++;
    m_Index.Insert(instance);
    m_ReachFrame = ~std::uint64_t{0}; // sort the lights again
}

void LuminanceManager::Remove(Luminance* instance)
{
    if (instance == nullptr)
        return;
    m_Instances.Remove(instance);
    m_Index.Remove(instance);
    m_ReachFrame = ~std::uint64_t{0};
}

bool LuminanceManager::Classify(Luminance& l, bool& everywhere) const
{
    // Beyond this half angle a spot light's reach grows too long to be worth a search.
    constexpr float WIDEST_LOCAL_HALF_ANGLE = 80.0f;
    l.m_Local = false;
    everywhere = false;
    const LightSource* light = l.GetLight();
    if (light == nullptr)
        return false; // contributes nothing
    // Stays negative for kinds without a usable reach. A spot light's range is measured along its
    // axis, so a target at the edge of the cone can be farther away than the range: with a full
    // angle of 60 degrees and range 10, the reach is 10 / cos(30°), about 11.55.
    float reach = -1.0f;
    if (light->Type() == LightType::Point)
        reach = light->Range();
    else if (light->Type() == LightType::Spot && light->SpotAngle() * 0.5f < WIDEST_LOCAL_HALF_ANGLE)
        reach = light->Range() / std::cos(light->SpotAngle() * 0.5f * DEG_TO_RAD);
    // An infinite range fails here, as it would make m_MaxReach useless as a search radius. A spot
    // light of negative range ends up among the everywhere lights, where Contribution gives 0 for
    // it.
    if (reach >= 0.0f && std::isfinite(reach))
    {
        l.m_Local = true;
        l.m_Reach = reach;
        return true;
    }
    // Directional, area, disc, wide spots, unbounded ranges; a point light of negative range lights nothing.
    everywhere = !(light->Type() == LightType::Point && reach < 0.0f);
    return false;
}

void LuminanceManager::RefreshReaches(std::uint64_t frame)
{
    if (m_ReachFrame == frame)
        return;
    m_ReachFrame = frame;
    m_Everywhere.clear();
    m_MaxReach = 0.0f;
    for (Luminance* l : List())
    {
        bool everywhere = false;
        if (Classify(*l, everywhere))
            m_MaxReach = std::max(m_MaxReach, l->m_Reach);
        else if (everywhere)
            m_Everywhere.push_back(l);
    }
}

void LuminanceManager::Refresh(Luminance* instance)
{
    m_BatchGood = false; // a light's type, range or angles changed: measured again in place
    // Until this frame's sorting there is nothing to correct: it will read the light as it is.
    if (instance == nullptr || m_ReachFrame != m_Runtime.GetTime().GetFrameCount() || !m_Instances.Contains(instance))
        return;
    std::erase(m_Everywhere, instance);
    bool everywhere = false;
    if (Classify(*instance, everywhere))
    {
        // The search radius only grows until the next sorting; a larger one is merely slower.
        m_MaxReach = std::max(m_MaxReach, instance->m_Reach);
    }
    else if (everywhere)
    {
        const auto at = std::lower_bound(m_Everywhere.begin(), m_Everywhere.end(), instance->m_Serial,
                                         [](const Luminance* l, std::uint64_t serial) { return l->m_Serial < serial; });
        m_Everywhere.insert(at, instance);
    }
}

void LuminanceManager::GatherCandidates(Vec3 position, std::vector<Luminance*>& candidates)
{
    // m_Found is finished with before any light is measured, so a nested measurement can reuse it,
    // unlike the candidate list that Sum is still walking.
    m_Index.Find(position, m_MaxReach, m_Found);
    MergeCandidates(m_Found, position, candidates);
}

void LuminanceManager::MergeCandidates(const std::vector<Luminance*>& found, Vec3 position,
                                       std::vector<Luminance*>& candidates) const
{
    // With found lights 2 and 5 in reach and everywhere lights 1, 3 and 7 (by serial), the result
    // is 1, 2, 3, 5, 7.
    candidates.clear();
    std::size_t e = 0;
    // Both lists are in registration order: merge them.
    for (Luminance* l : found)
    {
        // The index holds every registered light, so the everywhere ones are skipped here or they
        // would be added twice. The search used the largest reach of all, so each light is checked
        // against its own, in squares to save a root.
        if (!l->m_Local || Vec3::SqrDistance(l->GetObject().GetPosition(), position) > l->m_Reach * l->m_Reach)
            continue;
        while (e < m_Everywhere.size() && m_Everywhere[e]->m_Serial < l->m_Serial)
            candidates.push_back(m_Everywhere[e++]);
        candidates.push_back(l);
    }
    while (e < m_Everywhere.size())
        candidates.push_back(m_Everywhere[e++]);
}

void LuminanceManager::Request(SceneObject& target)
{
    const std::uint64_t frame = m_Runtime.GetTime().GetFrameCount();
    if (!m_BatchOpen)
    {
        m_BatchOpen = true;
        m_BatchGood = true;
        m_Batch.clear();
        m_BatchIndex.Clear();
        // Everything the worker threads read is brought up to date first: the lights' reaches,
        // the index of their places, and the transforms of the lights' objects.
        RefreshReaches(frame);
        m_Index.Prepare();
        for (const Luminance* l : List())
            if (const LightSource* light = l->GetLight())
                (void)light->GetObject().GetPosition();
        const Scene& scene = target.GetScene();
        m_BatchFrame = frame;
        m_BatchTransforms = scene.GetTransformEpoch();
        m_BatchStructure = scene.GetStructureVersion();
        m_Runtime.Service<PerceptionSystem>().Join(*this);
    }
    const Vec3 position = target.GetPosition();
    const std::int32_t id = target.GetInstanceId();
    if (const LuminanceData* cached = m_Cache.Find(id))
        if (cached->Frame == frame && Vec3::SqrDistance(cached->Position, position) < 1e-10f)
            return; // the cache answers
    if (m_BatchIndex.Find(id) != nullptr)
        return;
    m_BatchIndex.Insert(id) = static_cast<std::uint32_t>(m_Batch.size());
    m_Batch.push_back({&target, position, 0.0f, false});
}

// Handles the entries from `begin` up to but not including `end`. It writes only to those entries
// and to lists of its own thread, so calls on separate ranges do not disturb each other.
void LuminanceManager::Measure(std::size_t begin, std::size_t end)
{
    // Lists of each worker thread's own, grown once.
    thread_local std::vector<Luminance*> found, candidates;
    thread_local std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    for (std::size_t i = begin; i < end; ++i)
    {
        BatchEntry& entry = m_Batch[i];
        m_Index.FindPrepared(entry.position, m_MaxReach, found, order);
        MergeCandidates(found, entry.position, candidates);
        // Summed in the order Sum adds, so the value is the one a measurement in place gives.
        float sum = AmbientIntensity;
        entry.measured = true;
        for (const Luminance* light : candidates)
        {
            LuminanceReading reading;
            if (!light->IntensityToConcurrently(*entry.target, reading))
            {
                entry.measured = false;
                break;
            }
            sum += reading.value;
        }
        // After a break this is only a partial sum; `measured` being false keeps Batched from
        // returning it.
        entry.value = sum;
    }
}

// Null means that the caller must measure in place; it is not an error.
const float* LuminanceManager::Batched(const SceneObject& target, Vec3 position, std::uint64_t frame) const
{
    // Entries stay in m_Batch after Close, for LastBatchSize, so the open flag is what ends their
    // use.
    if (!m_BatchOpen || !m_BatchGood || m_BatchFrame != frame)
        return nullptr;
    const Scene& scene = target.GetScene();
    if (scene.GetTransformEpoch() != m_BatchTransforms || scene.GetStructureVersion() != m_BatchStructure)
        return nullptr; // something moved, came or went since: measure again
    const std::uint32_t* at = m_BatchIndex.Find(target.GetInstanceId());
    if (at == nullptr)
        return nullptr;
    const BatchEntry& entry = m_Batch[*at];
    if (!entry.measured || entry.target != &target || Vec3::SqrDistance(entry.position, position) >= 1e-10f)
        return nullptr;
    return &entry.value;
}

LuminanceReading LuminanceManager::LuminanceAt(SceneObject* target)
{
    if (target == nullptr)
        return {AmbientIntensity, nullptr};
    const std::uint64_t frame = m_Runtime.GetTime().GetFrameCount();
    const Vec3 position = target->GetPosition();
    const std::int32_t id = target->GetInstanceId();
    if (const LuminanceData* cached = m_Cache.Find(id))
        if (cached->Frame == frame && Vec3::SqrDistance(cached->Position, position) < 1e-10f)
            return {cached->Luminance, nullptr};
    if (const float* batched = Batched(*target, position, frame))
    {
        const float value = *batched;
        // Copied into the cache so that later calls in this frame are answered even after the
        // batch has closed.
        m_Cache.Insert(id) = {frame, position, value};
        return {value, nullptr};
    }

    RefreshReaches(frame);
    // A multiplier setting may itself measure light: a nested measurement gathers into a list of
    // its own. Lights disabled meanwhile stay valid objects until the frame ends.
    std::vector<Luminance*> nested;
    std::vector<Luminance*>& candidates = m_Measuring ? nested : m_Candidates;
    GatherCandidates(position, candidates);
    // Only the outermost call may clear the flag. If a nested one did, the next nested measurement
    // would gather into m_Candidates while the outer Sum is still reading it.
    const bool outermost = !m_Measuring;
    m_Measuring = true;
    const LuminanceReading result = Sum(target, frame, candidates);
    if (outermost)
        m_Measuring = false;
    if (!result.Ok())
        return result;
    LuminanceData& entry = m_Cache.Insert(id);
    entry = {frame, position, result.value};
    return result;
}

// The first light that fails ends the sum, and its failure is returned in place of a partial
// value.
LuminanceReading LuminanceManager::Sum(SceneObject* target, std::uint64_t frame, const std::vector<Luminance*>& candidates)
{
    float sum = AmbientIntensity;
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
        Luminance& light = *candidates[i];
        const LuminanceReading reading = light.IntensityTo(target);
        if (!reading.Ok())
        {
            // Limits only the logging: later failures in the same frame are still returned to
            // their callers.
            if (m_LastFailureFrame != frame)
            {
                m_LastFailureFrame = frame;
                m_Runtime.GetLog().Error("[Luminance] " + light.GetObject().GetName() + ": " + reading.failure);
            }
            return reading;
        }
        sum += reading.value;
    }
    return {sum, nullptr};
}

} // namespace vigil
