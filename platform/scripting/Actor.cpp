/*
 * Carries out an actor's motion orders in two modes that exclude each other: walks along a path
 * and steering by a velocity. Walk requests go through Order, which weighs priorities, plans the
 * path and sets m_Moving; OnUpdate then spends each frame's distance along m_Path until Finish
 * ends the order. MoveToDirection sets m_Steering instead, and OnUpdate hands those frames to
 * Steer. Both modes share m_Priority. Finish and Refuse run listeners and callbacks that may give
 * new orders, so state is settled before them and checked again after them.
 */
#include "platform/scripting/Actor.h"

#include "platform/camera/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Navigation.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vigil
{

namespace
{

// Never returns None, because Finish takes None as an arrival. Order also gets here when FindPath
// succeeds with an empty path, where the reason can still be None; that case becomes NoPath.
MoveFailure FailureOf(NavPathFailure failure)
{
    switch (failure)
    {
    case NavPathFailure::StartOffMesh:
        return MoveFailure::StartOffMesh;
    case NavPathFailure::GoalOffMesh:
        return MoveFailure::DestinationOffMesh;
    case NavPathFailure::None:
    case NavPathFailure::NoPath:
        break;
    }
    return MoveFailure::NoPath;
}

bool IsPathFailure(MoveFailure failure)
{
    return failure == MoveFailure::NoPath || failure == MoveFailure::StartOffMesh ||
           failure == MoveFailure::DestinationOffMesh;
}

// None maps to Arrived, so this is meant only for an order that has ended, not for one still
// walking.
MoveResult ResultOf(MoveFailure failure)
{
    if (failure == MoveFailure::None)
        return MoveResult::Arrived;
    return IsPathFailure(failure) ? MoveResult::NoPath : MoveResult::Cancelled;
}

// Completes when the order it was given to ends. The state is shared with the order's callback, which
// may outlive this routine (a stopped routine) or be called before it first waits.
Task AwaitOrder(std::shared_ptr<MoveResult> outcome, MoveResult* result)
{
    // A raw pointer: the frame's `outcome` keeps it alive, and GCC 12 destroys a lambda holding a
    // shared_ptr inside a co_await expression twice.
    const MoveResult* state = outcome.get();
    // An order that failed at once has already run its callback inside Move, so there is nothing
    // to wait for. MoveResult::None is the "still walking" mark, which is why the callback must
    // store something else.
    if (*state == MoveResult::None)
        co_await Until([state] { return *state != MoveResult::None; });
    // Written only on completion, so the caller's pointer has to stay valid until the task ends; a
    // routine stopped earlier leaves it untouched.
    if (result != nullptr)
        *result = *outcome;
}

Actor::MoveCallback RecordInto(const std::shared_ptr<MoveResult>& outcome)
{
    // Captures the shared pointer by value, so the outcome lives as long as the callback even if
    // the waiting routine is gone.
    return [outcome](Actor& actor, bool success) {
        *outcome = success ? MoveResult::Arrived : ResultOf(actor.GetLastFailure());
    };
}

} // namespace

const char* MoveFailureText(MoveFailure failure)
{
    switch (failure)
    {
    case MoveFailure::None:
        return "";
    case MoveFailure::NoPath:
        return "no path";
    case MoveFailure::StartOffMesh:
        return "start off the navigation mesh";
    case MoveFailure::DestinationOffMesh:
        return "destination off the navigation mesh";
    case MoveFailure::Cancelled:
        return "cancelled";
    case MoveFailure::Replaced:
        return "replaced";
    case MoveFailure::Refused:
        return "refused";
    case MoveFailure::Disabled:
        return "actor disabled";
    case MoveFailure::MarkerDestroyed:
        return "marker destroyed";
    }
    return "";
}

bool Actor::Move(Vec3 destination, float stopDistance, MoveCallback done, int priority, float speed)
{
    return Order(destination, stopDistance, std::move(done), priority, speed, nullptr);
}

bool Actor::Move(const MoveMarker& marker, float stopDistance, MoveCallback done, int priority, float speed)
{
    // The position is read once, so a marker that moves later is not followed. The marker itself
    // is passed on only so that its destruction can fail the order.
    return Order(marker.GetObject().GetPosition(), stopDistance < 0.0f ? marker.m_StopDistance : stopDistance,
                 std::move(done), priority, speed, &marker);
}

bool Actor::StartMove(Vec3 destination, float stopDistance, float speed)
{
    return Move(destination, stopDistance, {}, 0, speed);
}

// The -1 is the negative stop distance that selects the marker's own.
bool Actor::StartMove(const MoveMarker& marker, float speed) { return Move(marker, -1.0f, {}, 0, speed); }

Task Actor::MoveTo(Vec3 destination, float stopDistance, float speed, MoveResult* result, int priority)
{
    // This is a plain function, not a coroutine: the order is given during the call, before anyone
    // awaits the returned task.
    auto outcome = std::make_shared<MoveResult>(MoveResult::None);
    Move(destination, stopDistance, RecordInto(outcome), priority, speed);
    return AwaitOrder(outcome, result);
}

Task Actor::MoveTo(const MoveMarker& marker, float speed, MoveResult* result, int priority)
{
    auto outcome = std::make_shared<MoveResult>(MoveResult::None);
    Move(marker, -1.0f, RecordInto(outcome), priority, speed);
    return AwaitOrder(outcome, result);
}

void Actor::Stop()
{
    // Steering ends before Finish, since the walk's callback may start a direction move that a
    // later EndSteering would cancel.
    EndSteering();
    if (m_Moving)
        Finish(MoveFailure::Cancelled);
}

void Actor::MoveToDirection(Vec3 velocity, Space space, int priority)
{
    velocity.y = 0.0f;
    // The limit is on the squared length, so speeds up to 1e-6 count as zero. This exit comes
    // before the priority tests: a zero velocity ends a direction move whatever its priority, and
    // leaves a walk alone.
    if (velocity.SqrMagnitude() <= 1e-12f || !IsActiveAndEnabled() || IsDestroyed())
    {
        EndSteering();
        return;
    }
    if (m_Steering && priority < m_Priority)
        return;
    // The replaced walk's callback may give an order of its own: that one is weighed in turn.
    while (m_Moving)
    {
        if (priority < m_Priority)
            return;
        Finish(MoveFailure::Replaced);
        if (!IsActiveAndEnabled() || IsDestroyed())
            return;
    }
    if (space == Space::Self)
    {
        // Turned to world space once, by the facing at the time of the order. Turning it every
        // frame would feed the actor's own rotation back into its heading. A tilted body can bring
        // back a vertical part, so y is cleared again.
        velocity = GetObject().GetRotation() * velocity;
        velocity.y = 0.0f;
        space = Space::World;
    }
    m_Steering = true;
    m_SteerVelocity = velocity;
    m_SteerSpace = space;
    m_Priority = priority;
    TraceDirection(SteeringVelocity());
}

// Clears the velocity before tracing the stop. Does nothing when not steering, so callers need not
// test first.
void Actor::EndSteering()
{
    if (!m_Steering)
        return;
    m_Steering = false;
    m_SteerVelocity = {};
    TraceDirection({});
}

// Gives the world-space velocity for this frame. Camera space is worked out at each call so that
// it follows the camera's yaw; without a usable camera the stored velocity is taken as world
// space.
Vec3 Actor::SteeringVelocity()
{
    if (m_SteerSpace != Space::Camera)
        return m_SteerVelocity;
    const SceneObject* camera = FindMainCamera(GetRuntime());
    if (camera == nullptr)
        return m_SteerVelocity;
    Vec3 forward = camera->GetForward();
    forward.y = 0.0f;
    // A camera looking straight down has no yaw of its own in its forward axis: its up axis has it.
    if (forward.SqrMagnitude() < 1e-8f)
    {
        forward = camera->GetRotation() * Vec3::Up();
        forward.y = 0.0f;
    }
    if (forward.SqrMagnitude() < 1e-8f)
        return m_SteerVelocity;
    forward = forward.Normalized();
    // The forward axis turned a quarter turn on the ground: forward (0, 0, 1) gives right (1, 0,
    // 0). With forward (1, 0, 0), a stick velocity of (0, 0, 3) becomes (3, 0, 0).
    const Vec3 right{forward.z, 0.0f, -forward.x};
    return right * m_SteerVelocity.x + forward * m_SteerVelocity.z;
}

void Actor::TraceDirection(Vec3 velocity)
{
    const float speed = velocity.Magnitude();
    const Vec3 direction = speed > 1e-6f ? velocity / speed : Vec3{};
    // The traced direction is either a unit vector or zero, so any limit between 0 and 1 tells the
    // two apart.
    const bool wasStill = m_TracedDirection.SqrMagnitude() < 0.5f;
    const bool isStill = speed <= 1e-6f;
    if (wasStill && isStill)
        return;
    // Compared with the last traced heading, not last frame's, so a slow turn adds up until it
    // passes the limit. Both are unit vectors, so the dot product is the cosine of the angle
    // between them. A change of speed alone is not recorded.
    if (!wasStill && !isStill &&
        Vec3::Dot(direction, m_TracedDirection) >= std::cos(DIRECTION_TRACE_DEGREES * DEG_TO_RAD))
        return;
    m_TracedDirection = direction;
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::MoveDirection,
                      {{TraceEvents::MoveDirection.x, double(direction.x)},
                       {TraceEvents::MoveDirection.z, double(direction.z)},
                       {TraceEvents::MoveDirection.speed, double(speed)}});
}

void Actor::Steer(float dt)
{
    const Vec3 velocity = SteeringVelocity();
    TraceDirection(velocity);
    SceneObject& object = GetObject();
    const Vec3 from = object.GetPosition();
    Vec3 to = from + velocity * dt;
    const Navigation* navigation = GetRuntime().GetServices().Find<Navigation>();
    if (const NavMesh* mesh = navigation != nullptr ? navigation->GetMesh() : nullptr)
    {
        // Kept on the mesh: a step off it lands on the nearest walkable point, so the actor slides
        // along edges; a step with no mesh near stays put.
        Vec3 onMesh;
        // The search radius grows with the step, so fast actors still find the mesh. With radius
        // 0.3 and a step of 0.1 it is 0.8; with a step of 2 it is 2.5.
        if (!mesh->SamplePosition(to, std::max(m_Radius, velocity.Magnitude() * dt) + 0.5f, &onMesh))
            onMesh = from;
        to = onMesh;
    }
    object.SetPosition(to);
    FaceTowards(velocity, dt);
}

void Actor::FaceTowards(Vec3 heading, float dt)
{
    // Height is dropped so that walking up or down a slope does not pitch the body. A heading with
    // no ground part keeps the present rotation.
    const Vec3 flat{heading.x, 0.0f, heading.z};
    if (flat.SqrMagnitude() > 1e-8f)
    {
        SceneObject& object = GetObject();
        const Quat want = Quat::LookRotation(flat);
        object.SetRotation(Quat::RotateTowards(object.GetRotation(), want, m_AngularSpeed * dt));
    }
}

bool Actor::Order(Vec3 destination, float stopDistance, MoveCallback done, int priority, float speed,
                  const MoveMarker* marker)
{
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::MoveOrder,
                      {{TraceEvents::MoveOrder.x, double(destination.x)},
                       {TraceEvents::MoveOrder.y, double(destination.y)},
                       {TraceEvents::MoveOrder.z, double(destination.z)},
                       {TraceEvents::MoveOrder.priority, std::int64_t{priority}}});
    // Asked again after each Finish, because a callback may have disabled or destroyed the actor.
    const auto gone = [this] {
        return !IsActiveAndEnabled() || IsDestroyed() || GetRuntime().GetScene().IsBeingDestroyed(GetObject());
    };
    if (gone())
        return Refuse(destination, done, MoveFailure::Disabled);
    // The replaced order's callback may give an order of its own: that one is weighed in turn.
    while (m_Moving)
    {
        if (priority < m_Priority)
            return Refuse(destination, done, MoveFailure::Refused);
        Finish(MoveFailure::Replaced);
        if (gone())
            return Refuse(destination, done, MoveFailure::Disabled);
    }
    // A single test is enough here, as ending a direction move calls no callback that could start
    // another.
    if (m_Steering)
    {
        if (priority < m_Priority)
            return Refuse(destination, done, MoveFailure::Refused);
        EndSteering();
    }

    // The order's fields are filled in before planning, so that a path failure can go through
    // Finish with the right destination and callback.
    m_Destination = destination;
    m_StopDistance = std::max(0.0f, stopDistance);
    m_OrderSpeed = speed > 0.0f ? speed : m_Speed;
    m_Priority = priority;
    m_Done = std::move(done);
    m_Marker = Ref<const MoveMarker>(marker);
    m_Path.clear();
    m_PathIndex = 0;
    m_LastFailure = MoveFailure::None;
    m_LastResult = MoveResult::None;

    const Vec3 start = GetObject().GetPosition();
    const Navigation* navigation = GetRuntime().GetServices().Find<Navigation>();
    const NavMesh* mesh = navigation != nullptr ? navigation->GetMesh() : nullptr;
    if (mesh != nullptr)
    {
        NavPathFailure why = NavPathFailure::None;
        if (!mesh->FindPath(start, destination, &m_Path, &why) || m_Path.empty())
        {
            m_Path.clear();
            Finish(FailureOf(why));
            return false;
        }
        m_PathIndex = 1; // the first corner is the start itself
    }
    else
    {
        m_Path.push_back(start);
        m_Path.push_back(destination);
        m_PathIndex = 1;
    }
    // Set only once there is a path to walk, and before the event, so listeners see the order as
    // in progress.
    m_Moving = true;
    EventStartMove.Raise(destination);
    return true;
}

bool Actor::Refuse(Vec3 destination, MoveCallback& done, MoveFailure failure)
{
    // Stored before the callback, which reads it through GetLastFailure. m_LastResult, m_Done and
    // m_Moving are left alone because they belong to the order in progress.
    m_LastFailure = failure;
    TraceFailure(destination, failure);
    EventMoveFail.Raise();
    if (done)
        done(*this, false);
    return false;
}

void Actor::TraceFailure(Vec3 destination, MoveFailure failure)
{
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::MoveFail,
                      {{TraceEvents::MoveFail.x, double(destination.x)},
                       {TraceEvents::MoveFail.y, double(destination.y)},
                       {TraceEvents::MoveFail.z, double(destination.z)},
                       {TraceEvents::MoveFail.reason, std::string(MoveFailureText(failure))}});
}

void Actor::Finish(MoveFailure failure)
{
    // Settled before anyone hears of it: a listener or the callback may give the next order.
    MoveCallback done = std::move(m_Done);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    m_Done = nullptr;
    m_Marker.Reset();
    m_Moving = false;
    m_LastResult = ResultOf(failure);
    m_LastFailure = failure;
    const bool success = failure == MoveFailure::None;
    if (success)
    {
        if (Trace* trace = Tracing(GetRuntime()))
            trace->Record(&GetObject(), TraceEvents::Arrive);
        EventArrive.Raise();
    }
    else
    {
        TraceFailure(m_Destination, failure);
        EventMoveFail.Raise();
    }
    if (done)
        done(*this, success);
}

void Actor::OnEnable() { GetRuntime().Service<ActorRegistry>().Add(this); }

void Actor::OnDisable()
{
    // Same order as in Stop: steering first, then the walk with its callback. The actor leaves the
    // registry last, so it is still listed while that callback runs.
    EndSteering();
    if (m_Moving)
        Finish(MoveFailure::Disabled);
    if (ActorRegistry* registry = GetRuntime().GetServices().Find<ActorRegistry>())
        registry->Remove(this);
}

void Actor::OnUpdate()
{
    if (m_Steering)
    {
        Steer(static_cast<float>(GetRuntime().GetTime().Delta(m_Time)));
        return;
    }
    if (!m_Moving)
        return;
    // A plain destination leaves the reference unset, so a dead reference counts only when one was
    // set.
    if (m_Marker.IsSet() && !m_Marker.IsAlive())
    {
        Finish(MoveFailure::MarkerDestroyed);
        return;
    }
    SceneObject& object = GetObject();
    const float dt = static_cast<float>(GetRuntime().GetTime().Delta(m_Time));
    // The distance this frame may cover, carried across corners. At speed 4 and dt 0.5 it is 2: a
    // corner 1.5 away is reached and the remaining 0.5 goes into the next leg.
    float budget = m_OrderSpeed * dt;
    Vec3 position = object.GetPosition();
    Vec3 heading{};

    while (m_Moving)
    {
        // Tested before the budget, so a step that uses up the budget exactly still arrives in the
        // same frame. The small slack absorbs rounding. The position is written before Finish so
        // that callbacks see where the actor ended.
        if (Vec3::Distance(position, m_Destination) <= m_StopDistance + 1e-4f)
        {
            object.SetPosition(position);
            Finish(MoveFailure::None);
            return;
        }
        if (m_PathIndex >= m_Path.size())
        {
            // Reached the end of the path without getting within the stop distance (the destination
            // lies off the mesh by more than that): the path's end is as close as walking gets.
            object.SetPosition(position);
            Finish(MoveFailure::None);
            return;
        }
        if (budget <= 0.0f)
            break;
        const Vec3 corner = m_Path[m_PathIndex];
        const Vec3 toCorner = corner - position;
        const float distance = toCorner.Magnitude();
        // Stop early on the last leg when the stop distance is reached on the way.
        float stopAt = 0.0f;
        if (m_PathIndex + 1 == m_Path.size())
            stopAt = std::max(0.0f, std::min(m_StopDistance, distance));
        // On a last leg of 3 with stop distance 1, stopAt is 1 and the leg to walk is 2. On
        // earlier legs stopAt is 0 and the corner itself is reached.
        const float leg = distance - stopAt;
        if (distance > 1e-6f)
            heading = toCorner / distance;
        if (leg <= budget)
        {
            position = position + heading * leg;
            budget -= leg;
            // Stopping short of the last corner means the path is used up, so the index jumps to
            // the end and the next pass finishes the order.
            if (stopAt <= 0.0f)
                ++m_PathIndex;
            else
                m_PathIndex = m_Path.size();
        }
        else
        {
            position = position + heading * budget;
            budget = 0.0f;
        }
    }
    object.SetPosition(position);
    // The heading is that of the last leg walked, or zero if none was, which FaceTowards ignores.
    FaceTowards(heading, dt);
}

Actor* ActorRegistry::GetPlayer() const
{
    // Scanned at each call with nothing cached, so a change of m_IsPlayer takes effect at once.
    for (Actor* actor : All())
        if (actor->m_IsPlayer)
            return actor;
    return nullptr;
}

SceneObject* FindPlayer(Runtime& runtime)
{
    const ActorRegistry* registry = runtime.GetServices().Find<ActorRegistry>();
    Actor* player = registry != nullptr ? registry->GetPlayer() : nullptr;
    return player != nullptr ? &player->GetObject() : nullptr;
}

SceneObject* FindMainCamera(Runtime& runtime)
{
    Camera* camera = Camera::Main(runtime);
    return camera != nullptr ? &camera->GetObject() : nullptr;
}

} // namespace vigil
