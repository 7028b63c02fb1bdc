#pragma once
// One perception's awareness of one tracked object: a level in [0, 1] that rises when senses or
// scripts add to it and falls by itself (forgetting) once nothing has raised it for a while.
#include "perception/core/AwareStage.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

class Cortex;
class Perception;

class Tracker
{
public:
    Tracker(Perception& perception, SceneObject& target);
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    float GetAwareness() const { return m_Awareness; }
    // Clamps to [0, 1] and ignores NaN; a change smaller than the smallest positive float changes nothing. A rise
    // restarts the forgetting delay. Raises the level event, then the stage event when the stage moved.
    void SetAwareness(float value);
    AwareStage GetStage() const { return GetAwareStage(m_Awareness); }
    // The tracked object, or null once it has been destroyed.
    SceneObject* GetTarget() const { return m_Target.Get(); }
    // The identity of the tracked object, valid even after it was destroyed.
    std::int32_t GetTargetId() const { return m_TargetId; }
    Perception& GetPerception() const { return *m_Perception; }
    float GetLastIncreaseTime() const { return m_LastIncreaseTime; }
    // False once its cortex has untracked it (it may live on until the next forgetting pass).
    bool IsTracked() const { return m_Cortex != nullptr; }

    void Enable() { SetAwareness(0.0f); }
    void Disable() { SetAwareness(0.0f); }
    // One forgetting step, once per frame.
    void Update();

    static AwareStage GetStage(float awareness) { return GetAwareStage(awareness); }

private:
    friend class Cortex;
    // What the senses and forgetting read every step comes first, together; the events after.
    float m_Awareness = 0.0f;
    float m_LastIncreaseTime;
    Perception* m_Perception;
    Ref<SceneObject> m_Target;
    std::uint64_t m_UpdatePass = 0; // the cortex's forgetting pass that last stepped this tracker
    std::int32_t m_TargetId;
    // The cortex that tracks it, told of every change before the events' listeners; null once untracked.
    Cortex* m_Cortex = nullptr;

public:
    Event<SceneObject*, float> EventChangeAwareness;
    Event<SceneObject*, AwareStage> EventChangeStage;
};

} // namespace vigil
