#pragma once
// The din (ambient noise level) of a runtime: one global value that scripts set or animate, and the
// local din sources placed in the level. The din at a perception is the largest of the global value
// and each local din's value there; a noise weaker than it is not heard.
// One runtime service: runtime.Service<HearManager>().
#include "platform/math/Vec3.h"
#include "perception/senses/ManagerObject.h"
#include "platform/scene/Event.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace vigil
{

class Din;
class Perception;
class Runtime;

// A noise drawn for a moment in pictures of the level.
struct GizmoNoise
{
    Vec3 Position;
    float Radius = 0.0f;
    double StartTime = 0.0; // game seconds
    float Duration = 0.0f;
};

class HearManager
{
public:
    static constexpr float GIZMO_DURATION = 1.0f; // seconds a noise stays drawn

    explicit HearManager(Runtime& runtime) : m_Runtime(runtime) {}
    HearManager(const HearManager&) = delete;
    HearManager& operator=(const HearManager&) = delete;

    // The object that animations of the global din belong to.
    SceneObject& GetOwnerObject() { return m_Owner.Get(m_Runtime); }

    float GlobalDin() const { return m_GlobalDin; }
    // Stored unchanged (no clamping); raises EventChangeGlobalDin on every write, even of the same value.
    void SetGlobalDin(float value);
    Event<> EventChangeGlobalDin;

    // Local dins, by their object's identity: a second din on one object is not registered.
    void InsertLocalDin(Din* din);
    void RemoveLocalDin(Din* din);
    std::size_t LocalDinCount() const { return m_LocalDins.size(); }
    // The din at `perception`: never below the global din; the largest value wins, nothing is summed.
    float DinFor(const Perception* perception) const;

    // Recent noises for drawing. Off by default, as in a player build: AddGizmoNoise then does nothing.
    bool RecordGizmos = false;
    void AddGizmoNoise(Vec3 point, float radius, float duration = GIZMO_DURATION);
    // The recorded noises that are still drawn at the current time.
    const std::vector<GizmoNoise>& GizmoNoises();

    // Result lists for noise emissions, one per nesting depth (a heard noise may start a graph that
    // emits another before the first emission has finished).
    std::vector<Perception*>& AcquireResults();
    void ReleaseResults() { --m_ResultsDepth; }

private:
    void DropExpiredGizmos();

    Runtime& m_Runtime;
    ManagerObject m_Owner{"HearManager"};
    float m_GlobalDin = 0.0f;
    std::vector<std::pair<std::int32_t, Din*>> m_LocalDins; // registration order
    std::vector<GizmoNoise> m_Gizmos;
    std::deque<std::vector<Perception*>> m_Results; // a deque keeps outer lists in place
    std::size_t m_ResultsDepth = 0;
};

} // namespace vigil
