#pragma once
// One perception's awareness of one tracked object: a level in [0, 1] that rises when senses or
// scripts add to it and falls by itself (forgetting) once nothing has raised it for a while.
//
// Trackers live by value in the runtime's TrackerPool, behind {index, generation} handles. A Tracker&
// is for the moment at hand; whatever holds on to a tracker across calls that may run listeners (a
// walk over the trackers, a script, the HUD) holds a TrackerRef, which reads as gone once its tracker
// is untracked, even if the slot has been given to another tracker since.
#include "perception/core/AwareStage.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

#include <cstdint>
#include <limits>

namespace vigil
{

class Perception;
class TrackerPool;

struct TrackerHandle
{
    static constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t index = NONE;
    std::uint32_t generation = 0;

    friend bool operator==(TrackerHandle, TrackerHandle) = default;
};

class Tracker
{
public:
    Tracker() = default;
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    float GetAwareness() const { return m_Awareness; }
    // Clamps to [0, 1] and ignores NaN; a change smaller than the smallest positive float changes
    // nothing. A rise restarts the forgetting delay. The perception then announces the level and, when
    // the stage moved and the tracker is still tracked, the stage.
    void SetAwareness(float value);
    AwareStage GetStage() const { return GetAwareStage(m_Awareness); }
    // The tracked object, or null once it has been destroyed.
    SceneObject* GetTarget() const { return m_Target.Get(); }
    // The identity of the tracked object, valid even after it was destroyed.
    std::int32_t GetTargetId() const { return m_TargetId; }
    Perception& GetPerception() const { return *m_Perception; }
    float GetLastIncreaseTime() const { return m_LastIncreaseTime; }
    bool IsTracked() const { return m_Tracked; }
    TrackerHandle Handle() const { return {m_Index, m_Generation}; }

    void Enable() { SetAwareness(0.0f); }
    void Disable() { SetAwareness(0.0f); }
    // One forgetting step, once per frame.
    void Update();

    static AwareStage GetStage(float awareness) { return GetAwareStage(awareness); }

private:
    friend class Cortex;
    friend class TrackerPool;
    friend class TrackerRef;

    // What the senses and forgetting read every step comes first, together.
    float m_Awareness = 0.0f;
    float m_LastIncreaseTime = 0.0f;
    Perception* m_Perception = nullptr;
    Ref<SceneObject> m_Target;
    std::uint64_t m_UpdatePass = 0; // the cortex's forgetting pass that last stepped this tracker
    std::int32_t m_TargetId = 0;
    std::uint32_t m_Index = TrackerHandle::NONE;
    std::uint32_t m_Generation = 0; // bumps when the slot is released, so old handles read as gone
    bool m_Tracked = false;
};

// A tracker held across calls: Get() is null once its tracker is untracked. It remembers the target
// too, so that what was meant for the tracker can go to whatever tracks that target now.
class TrackerRef
{
public:
    TrackerRef() = default;
    TrackerRef(TrackerPool& pool, const Tracker& tracker);

    Tracker* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    TrackerHandle Handle() const { return m_Handle; }
    // The tracked object, or null once destroyed; still known after the tracker is gone.
    SceneObject* GetTarget() const { return m_Target.Get(); }

private:
    TrackerPool* m_Pool = nullptr;
    TrackerHandle m_Handle;
    Ref<SceneObject> m_Target;
};

} // namespace vigil
