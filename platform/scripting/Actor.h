#pragma once
// A character: body size, the clock it lives on, whether it is the player, and motion orders that walk
// it along the navigation mesh. An order completes when the actor is within its stop distance of the
// destination and fails at once when no path leads there (the trace's EventMoveFail says why). A new
// order replaces the running one.
#include "platform/math/Vec3.h"
#include "platform/runtime/ClockMode.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/Nodes.h"

#include <cstdint>
#include <vector>

namespace vigil
{

class Runtime;

// A designer-placed destination: its object's position and facing, and how close is close enough.
class MoveMarker : public Component
{
public:
    float m_StopDistance = 0.0f;
    void Describe(FieldVisitor& v) override { v("m_StopDistance", m_StopDistance); }
};

enum class MoveResult
{
    None,      // no order yet, or still walking
    Arrived,
    NoPath,
    Cancelled, // replaced by another order, stopped, or the actor was disabled
};

// Why an order ended with MoveResult::NoPath. Without a navigation mesh an actor walks straight
// and no order fails.
enum class MoveFailure
{
    None,
    NoPath,             // both ends are on the navigation mesh, but no walkable way joins them
    StartOffMesh,       // the actor stands farther than onMeshDistance from the mesh
    DestinationOffMesh, // the destination does
};

// The "reason" of an EventMoveFail in the trace: "no path", "start off the navigation mesh",
// "destination off the navigation mesh"; "" for None.
const char* MoveFailureText(MoveFailure failure);

class Actor : public Component
{
public:
    float m_Height = 2.0f;    // body height, world units
    float m_Radius = 0.3f;    // body radius, world units
    float m_Speed = 4.0f;     // default walking speed, units per second
    float m_AngularSpeed = 720.0f; // degrees per second when turning to face the way it walks
    ClockMode m_Time = ClockMode::GameTime;
    bool m_IsPlayer = false;

    Actor() = default;
    // A copy takes the settings, not an order in progress.
    Actor(const Actor& other)
        : Component(other), m_Height(other.m_Height), m_Radius(other.m_Radius), m_Speed(other.m_Speed),
          m_AngularSpeed(other.m_AngularSpeed), m_Time(other.m_Time), m_IsPlayer(other.m_IsPlayer)
    {
    }

    void Describe(FieldVisitor& v) override
    {
        v("m_Height", m_Height);
        v("m_Radius", m_Radius);
        v("m_Speed", m_Speed);
        v("m_AngularSpeed", m_AngularSpeed);
        v("m_Time", m_Time);
        v("m_IsPlayer", m_IsPlayer);
    }

    // Starts walking; a speed of 0 or less uses m_Speed. Returns false (and fails the order) when no
    // path exists.
    bool StartMove(Vec3 destination, float stopDistance, float speed = 0.0f);
    bool StartMove(const MoveMarker& marker, float speed = 0.0f);
    // Walks and completes when the order ends; the outcome goes to `result` when given.
    Task MoveTo(Vec3 destination, float stopDistance, float speed = 0.0f, MoveResult* result = nullptr);
    Task MoveTo(const MoveMarker& marker, float speed = 0.0f, MoveResult* result = nullptr);
    void StopMoving();

    bool IsMoving() const { return m_Moving; }
    MoveResult GetLastResult() const { return m_LastResult; }
    // Why the last order failed; None unless it ended with NoPath.
    MoveFailure GetLastFailure() const { return m_LastFailure; }
    Vec3 GetDestination() const { return m_Destination; }
    const std::vector<Vec3>& GetPath() const { return m_Path; }

    Event<Vec3> EventStartMove;
    Event<> EventArrive;
    Event<> EventMoveFail;

    int ExecutionOrder() const override { return 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void Finish(MoveResult result);

    std::vector<Vec3> m_Path;
    std::size_t m_PathIndex = 0;
    Vec3 m_Destination{};
    float m_StopDistance = 0.0f;
    float m_OrderSpeed = 0.0f;
    bool m_Moving = false;
    MoveResult m_LastResult = MoveResult::None;
    MoveFailure m_LastFailure = MoveFailure::None;
    std::uint64_t m_OrderId = 0;
};

// The enabled actors of a runtime, in the order they were enabled.
class ActorRegistry
{
public:
    void Add(Actor* actor);
    void Remove(Actor* actor);
    // The first enabled actor flagged as the player, or null.
    Actor* GetPlayer() const;
    const std::vector<Actor*>& All() const { return m_Actors; }

private:
    std::vector<Actor*> m_Actors;
};

// The player's scene object for a runtime, or null.
SceneObject* FindPlayer(Runtime& runtime);
// The main camera's object (see Camera::Main), or null.
SceneObject* FindMainCamera(Runtime& runtime);

// Base of instructions that move an actor.
class ActorNavigationNode : public InstructionNode
{
public:
    static Actor* ActorOf(SceneObject* object) { return object != nullptr ? object->GetComponent<Actor>() : nullptr; }
};

} // namespace vigil
