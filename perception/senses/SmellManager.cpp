#include "perception/senses/SmellManager.h"

#include "perception/senses/Scent.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <limits>

namespace vigil
{

namespace
{
bool Exists(const SceneObject* object) { return object != nullptr && !object->GetScene().IsBeingDestroyed(*object); }
} // namespace

// ---- Scents -------------------------------------------------------------------------------------

SmellManager::Scents::Scents(Runtime& runtime, std::string tag) : m_Runtime(runtime), m_Tag(std::move(tag))
{
    EnsureContainer();
}

SmellManager::Scents::~Scents()
{
    // Only live markers are listed (each one leaves the list when destroyed), so this touches
    // nothing that is gone, even when the scene itself has been freed: the list is empty then.
    for (Scent* scent : m_Markers)
    {
        scent->m_Pool = nullptr;
        scent->m_OnCompleteCallback = nullptr;
        scent->m_Running = false;
    }
    for (Scent* scent : m_Markers)
    {
        SceneObject& object = scent->GetObject();
        object.SetActiveQuietly(false);
        // A marker's parent is the container unless someone moved it; compare, never dereference.
        SceneObject* parent = object.GetParent();
        if (parent != nullptr && parent == m_ContainerObject)
            parent->GetScene().Destroy(*parent);
        object.GetScene().Destroy(object);
    }
}

SceneObject& SmellManager::Scents::EnsureContainer()
{
    SceneObject* container = m_Container.Get();
    if (!Exists(container))
    {
        container = &m_Runtime.GetScene().CreateObject(m_Tag);
        m_Container = Ref<SceneObject>(container);
        m_ContainerObject = container;
    }
    return *container;
}

std::int32_t SmellManager::Scents::PreviousId(std::int32_t sourceId) const
{
    const std::int32_t* id = m_PreviousId.Find(sourceId);
    return id != nullptr ? *id : Scent::SCENT_ID_NONE;
}

Scent* SmellManager::Scents::Ready(std::size_t index) const
{
    return index < m_ReadyCount ? m_Ready[(m_ReadyHead + index) % m_Ready.size()] : nullptr;
}

Scent* SmellManager::Scents::GetRunning(std::int32_t scentId) const
{
    if (scentId == Scent::SCENT_ID_NONE)
        return nullptr;
    Scent* const* scent = m_ById.Find(scentId);
    return scent != nullptr && *scent != nullptr && (*scent)->m_Running ? *scent : nullptr;
}

void SmellManager::Scents::PushReady(Scent* scent)
{
    if (m_ReadyCount == m_Ready.size())
    {
        // Full: lay the ring out from its head into twice the room.
        std::vector<Scent*> grown(std::max<std::size_t>(8, m_Ready.size() * 2), nullptr);
        for (std::size_t i = 0; i < m_ReadyCount; ++i)
            grown[i] = m_Ready[(m_ReadyHead + i) % m_Ready.size()];
        m_Ready = std::move(grown);
        m_ReadyHead = 0;
    }
    m_Ready[(m_ReadyHead + m_ReadyCount) % m_Ready.size()] = scent;
    ++m_ReadyCount;
}

Scent* SmellManager::Scents::PopReady()
{
    if (m_ReadyCount == 0)
        return nullptr;
    Scent* scent = m_Ready[m_ReadyHead];
    m_ReadyHead = (m_ReadyHead + 1) % m_Ready.size();
    --m_ReadyCount;
    return scent;
}

void SmellManager::Scents::EraseReady(const Scent* scent)
{
    // Rare (a marker destroyed by an unload): close the gap, keeping the order of the rest.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_ReadyCount; ++i)
    {
        Scent* s = m_Ready[(m_ReadyHead + i) % m_Ready.size()];
        if (s != scent)
            m_Ready[(m_ReadyHead + kept++) % m_Ready.size()] = s;
    }
    m_ReadyCount = kept;
}

void SmellManager::Scents::Emit(SceneObject* source, float duration, float level)
{
    if (!Exists(source))
        return;
    const std::int32_t sourceId = source->GetInstanceId();

    Scent* scent = nullptr;
    while (scent == nullptr && m_ReadyCount > 0)
    {
        scent = PopReady();
        // One on its way out (an unload in progress) goes with its scene; it forgets itself then.
        if (!Exists(&scent->GetObject()))
            scent = nullptr;
    }
    if (scent == nullptr)
    {
        Scent& made = Scent::Create(m_Runtime.GetScene(), m_Tag, &EnsureContainer(), source);
        made.m_Pool = this;
        m_Markers.push_back(&made);
        m_ById.Insert(made.Id()) = &made;
        scent = &made;
    }

    const std::int32_t id = scent->Id();
    scent->m_Running = true;
    ++m_RunningCount;
    scent->m_Source = Ref<SceneObject>(source);

    // When the marker is its own source's previous one (reused at once) this links it to itself;
    // Run clears the link again.
    const std::int32_t previousId = PreviousId(sourceId);
    Scent* previous = GetRunning(previousId);
    if (previous != nullptr)
        previous->m_NextScentId = id;

    scent->Run(duration, level, [this](Scent& completed) { OnComplete(completed); });
    if (previous != nullptr && previous != scent && scent->m_Running)
        scent->m_PreviousScentId = previousId;
    m_PreviousId.Insert(sourceId) = id;
}

void SmellManager::Scents::OnComplete(Scent& scent)
{
    if (!scent.m_Running)
        return;
    scent.m_Running = false;
    --m_RunningCount;
    // PreviousId stays: the source's next emission finds this marker no longer running.
    PushReady(&scent);
}

void SmellManager::Scents::Forget(Scent& scent)
{
    if (scent.m_Running)
    {
        scent.m_Running = false;
        --m_RunningCount;
    }
    EraseReady(&scent);
    std::erase(m_Markers, &scent);
    if (Scent** entry = m_ById.Find(scent.Id()))
        *entry = nullptr;
    scent.m_Pool = nullptr;
    scent.m_OnCompleteCallback = nullptr;
}

// ---- SmellManager -------------------------------------------------------------------------------

SmellManager::~SmellManager() = default;

void SmellManager::Emit(SceneObject* source, const std::string& scentTag, float duration, float level)
{
    auto it = m_Scents.find(scentTag);
    if (it == m_Scents.end())
        it = m_Scents.emplace(scentTag, std::make_unique<Scents>(m_Runtime, scentTag)).first;
    it->second->Emit(source, duration, level);
}

const SmellManager::Scents* SmellManager::GetScents(std::string_view scentTag) const
{
    const auto it = m_Scents.find(scentTag);
    return it != m_Scents.end() ? it->second.get() : nullptr;
}

Scent* SmellManager::GetScent(std::string_view scentTag, std::int32_t scentId) const
{
    const Scents* pool = GetScents(scentTag);
    return pool != nullptr ? pool->GetRunning(scentId) : nullptr;
}

Scent* SmellManager::GetNextScent(std::string_view scentTag, std::int32_t scentId) const
{
    const Scents* pool = GetScents(scentTag);
    const Scent* current = pool != nullptr ? pool->GetRunning(scentId) : nullptr;
    if (current == nullptr)
        return nullptr;
    Scent* next = pool->GetRunning(current->m_NextScentId);
    // A successor that expired and runs again elsewhere no longer names this marker.
    return next != nullptr && next->m_PreviousScentId == current->Id() ? next : nullptr;
}

void SmellManager::SetDissipation(float value)
{
    m_Dissipation = value > 0.0f ? std::min(value, std::numeric_limits<float>::max()) : 0.0f;
}

} // namespace vigil
