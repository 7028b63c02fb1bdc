#pragma once
// A character: body size, the clock it lives on, whether it is the player, and motion orders that walk
// it along the navigation mesh.
//
// Orders: each Move has a priority and an optional callback that is called exactly once, with true
// on arrival within the stop distance and false when the order fails (GetLastFailure says why while
// it runs): no path, Stop, a newer order replacing it, a lower priority than the order in progress
// (refused at once, the running order walks on), the actor disabled or destroyed, or the marker
// walked to destroyed. Equal or higher priority replaces. The callback runs after the actor's state
// and events are settled, so it may give a new order or destroy the actor. The trace shows every
// order (EventMoveOrder), arrival (EventArrive) and failure with its reason (EventMoveFail).
//
// Direction moves (MoveToDirection) steer by a velocity instead, for sticks and keys: they run until a
// zero velocity, Stop, or an order of equal or higher priority. They weigh priorities like walks do
// both ways; a direction move has no callback. The trace shows where it heads (EventMoveDirection)
// when it starts, stops, or turns by more than DIRECTION_TRACE_DEGREES.
#include "platform/math/Vec3.h"
#include "platform/runtime/ClockMode.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/PlacedList.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/Nodes.h"

#include <cstdint>
#include <functional>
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
    NoPath,    // failed on one of the path failures below
    Cancelled, // any other failure
};

// Why an order failed. Without a navigation mesh an actor walks straight and no path failure happens.
enum class MoveFailure
{
    None,
    NoPath,             // both ends are on the navigation mesh, but no walkable way joins them
    StartOffMesh,       // the actor stands farther than onMeshDistance from the mesh
    DestinationOffMesh, // the destination does
    Cancelled,          // Stop
    Replaced,           // an order of equal or higher priority came
    Refused,            // it came while an order of higher priority was walking
    Disabled,           // the actor was disabled or destroyed, or was so when the order came
    MarkerDestroyed,    // the marker walked to is gone
};

// The "reason" of an EventMoveFail in the trace: "no path", "start off the navigation mesh",
// "destination off the navigation mesh", "cancelled", "replaced", "refused", "actor disabled",
// "marker destroyed"; "" for None.
const char* MoveFailureText(MoveFailure failure);

// The frame a direction move's velocity is given in. Self is the actor's facing when the order comes
// (its facing then follows the motion); Camera is the main camera's yaw, read every frame, so that
// "forward" stays the way the camera looks along the ground.
enum class Space
{
    World,
    Self,
    Camera,
};

class Actor : public Component
{
public:
    static constexpr float DIRECTION_TRACE_DEGREES = 5.0f;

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

    using MoveCallback = std::function<void(Actor& actor, bool success)>;

    // Starts walking to `destination`; a speed of 0 or less uses m_Speed. True when the order walks;
    // false when it failed at once (its callback has been called by then).
    bool Move(Vec3 destination, float stopDistance, MoveCallback done = {}, int priority = 0, float speed = 0.0f);
    // Walks to where the marker stands now; a negative stopDistance takes the marker's own. The order
    // fails when the marker is destroyed before the actor arrives.
    bool Move(const MoveMarker& marker, float stopDistance, MoveCallback done = {}, int priority = 0,
              float speed = 0.0f);
    // Ends the order in progress as cancelled.
    void Stop();

    // Orders of priority 0 without a callback.
    bool StartMove(Vec3 destination, float stopDistance, float speed = 0.0f);
    bool StartMove(const MoveMarker& marker, float speed = 0.0f);
    // Walks and completes when the order ends; the outcome goes to `result` when given.
    Task MoveTo(Vec3 destination, float stopDistance, float speed = 0.0f, MoveResult* result = nullptr,
                int priority = 0);
    Task MoveTo(const MoveMarker& marker, float speed = 0.0f, MoveResult* result = nullptr, int priority = 0);
    void StopMoving() { Stop(); }

    // Moves by `velocity` (units per second, y ignored) every frame, on the navigation mesh when
    // there is one, facing the way it goes. A zero velocity ends a direction move and leaves a walk
    // alone; otherwise it replaces any order of equal or lower priority (a walk fails as Replaced) and
    // is ignored while a walk of higher priority goes on.
    void MoveToDirection(Vec3 velocity, Space space, int priority = 0);
    bool IsMovingToDirection() const { return m_Steering; }
    float GetLinearSpeed() const { return m_Speed; }

    bool IsMoving() const { return m_Moving; }
    // The priority of the order in progress; meaningless when not moving.
    int GetPriority() const { return m_Priority; }
    MoveResult GetLastResult() const { return m_LastResult; }
    // Why the last order to end failed (a refused one included); None after an arrival.
    MoveFailure GetLastFailure() const { return m_LastFailure; }
    Vec3 GetDestination() const { return m_Destination; }
    const std::vector<Vec3>& GetPath() const { return m_Path; }

    Event<Vec3> EventStartMove;
    Event<> EventArrive;
    Event<> EventMoveFail; // every failure, refusals included

    int ExecutionOrder() const override { return 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    bool Order(Vec3 destination, float stopDistance, MoveCallback done, int priority, float speed,
               const MoveMarker* marker);
    // Fails an order that never walked: traced, raised and called back, the order in progress untouched.
    bool Refuse(Vec3 destination, MoveCallback& done, MoveFailure failure);
    // Ends the order in progress; calls its callback last.
    void Finish(MoveFailure failure);
    void TraceFailure(Vec3 destination, MoveFailure failure);
    void EndSteering();
    Vec3 SteeringVelocity();
    void Steer(float dt);
    void TraceDirection(Vec3 velocity);
    void FaceTowards(Vec3 heading, float dt);

    std::vector<Vec3> m_Path;
    std::size_t m_PathIndex = 0;
    Vec3 m_Destination{};
    float m_StopDistance = 0.0f;
    float m_OrderSpeed = 0.0f;
    bool m_Moving = false;
    MoveResult m_LastResult = MoveResult::None;
    MoveFailure m_LastFailure = MoveFailure::None;
    int m_Priority = 0;
    MoveCallback m_Done;
    Ref<const MoveMarker> m_Marker; // set while walking to a marker

    bool m_Steering = false; // a direction move is in progress
    Vec3 m_SteerVelocity{};  // in m_SteerSpace; Self orders are turned to world at once
    Space m_SteerSpace = Space::World;
    Vec3 m_TracedDirection{}; // the unit heading last traced, zero when still

    friend class ActorRegistry;
    std::size_t m_RegistryPlace = 0; // in the ActorRegistry's PlacedList
};

// The enabled actors of a runtime, in the order they were enabled.
class ActorRegistry
{
public:
    void Add(Actor* actor) { m_Actors.Add(actor); }
    void Remove(Actor* actor) { m_Actors.Remove(actor); }
    // The first enabled actor flagged as the player, or null.
    Actor* GetPlayer() const;
    const std::vector<Actor*>& All() const { return m_Actors.Items(); }

private:
    PlacedList<Actor, &Actor::m_RegistryPlace> m_Actors;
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
