#include "perception/senses/LuminanceManager.h"

#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>

namespace vigil
{

LuminanceManager::LuminanceManager(Runtime& runtime) : m_Runtime(runtime)
{
    m_ClearTimer = runtime.Service<IntervalScheduler>().Schedule(TIMEOUT_CLEAR_CACHE, ClockMode::UnscaledTime,
                                                                 [this] { ClearCache(); });
}

LuminanceManager::~LuminanceManager()
{
    if (auto* scheduler = m_Runtime.GetServices().Find<IntervalScheduler>())
        scheduler->Cancel(m_ClearTimer);
}

void LuminanceManager::Insert(Luminance* instance)
{
    if (instance == nullptr)
        return;
    const auto id = instance->GetInstanceId();
    auto same = std::find_if(m_Instances.begin(), m_Instances.end(), [id](const Luminance* l) { return l->GetInstanceId() == id; });
    if (same != m_Instances.end())
        *same = instance;
    else
        m_Instances.push_back(instance);
}

void LuminanceManager::Remove(Luminance* instance)
{
    if (instance == nullptr)
        return;
    const auto id = instance->GetInstanceId();
    std::erase_if(m_Instances, [id](const Luminance* l) { return l->GetInstanceId() == id; });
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

    float sum = AmbientIntensity;
    // By index: a multiplier setting may enable or disable lights while the sum is taken.
    for (std::size_t i = 0; i < m_Instances.size(); ++i)
    {
        const LuminanceReading reading = m_Instances[i]->IntensityTo(target);
        if (!reading.Ok())
        {
            if (m_LastFailureFrame != frame)
            {
                m_LastFailureFrame = frame;
                m_Runtime.GetLog().Error("[Luminance] " + m_Instances[i]->GetObject().GetName() + ": " + reading.failure);
            }
            return reading;
        }
        sum += reading.value;
    }
    LuminanceData& entry = m_Cache.Insert(id);
    entry = {frame, position, sum};
    return {sum, nullptr};
}

} // namespace vigil
