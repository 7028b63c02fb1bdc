#include "platform/scripting/Actor.h"

#include "platform/camera/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Navigation.h"

#include <algorithm>

namespace vigil
{

namespace
{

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
    }
    return "";
}

bool Actor::StartMove(Vec3 destination, float stopDistance, float speed)
{
    if (m_Moving)
        Finish(MoveResult::Cancelled);
    ++m_OrderId;
    m_Destination = destination;
    m_StopDistance = std::max(0.0f, stopDistance);
    m_OrderSpeed = speed > 0.0f ? speed : m_Speed;
    m_Path.clear();
    m_PathIndex = 0;
    m_LastFailure = MoveFailure::None;

    const Vec3 start = GetObject().GetPosition();
    const Navigation* navigation = GetRuntime().GetServices().Find<Navigation>();
    const NavMesh* mesh = navigation != nullptr ? navigation->GetMesh() : nullptr;
    if (mesh != nullptr)
    {
        NavPathFailure why = NavPathFailure::None;
        if (!mesh->FindPath(start, destination, &m_Path, &why) || m_Path.empty())
        {
            m_Path.clear();
            m_LastResult = MoveResult::NoPath;
            m_LastFailure = FailureOf(why);
            if (Trace* trace = Tracing(GetRuntime()))
                trace->Record(&GetObject(), "EventMoveFail",
                    {{"x", double(destination.x)}, {"y", double(destination.y)}, {"z", double(destination.z)},
                     {"reason", std::string(MoveFailureText(m_LastFailure))}});
            EventMoveFail.Raise();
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
    m_Moving = true;
    m_LastResult = MoveResult::None;
    EventStartMove.Raise(destination);
    return true;
}

bool Actor::StartMove(const MoveMarker& marker, float speed)
{
    return StartMove(marker.GetObject().GetPosition(), marker.m_StopDistance, speed);
}

Task Actor::MoveTo(Vec3 destination, float stopDistance, float speed, MoveResult* result)
{
    Ref<Actor> self(this);
    if (!StartMove(destination, stopDistance, speed))
    {
        if (result != nullptr)
            *result = MoveResult::NoPath;
        co_return;
    }
    const std::uint64_t order = m_OrderId;
    co_await Until([self, order] {
        const Actor* a = self.Get();
        return a == nullptr || a->m_OrderId != order || !a->m_Moving;
    });
    if (result != nullptr)
    {
        const Actor* a = self.Get();
        *result = (a != nullptr && a->m_OrderId == order) ? a->m_LastResult : MoveResult::Cancelled;
    }
}

Task Actor::MoveTo(const MoveMarker& marker, float speed, MoveResult* result)
{
    return MoveTo(marker.GetObject().GetPosition(), marker.m_StopDistance, speed, result);
}

void Actor::StopMoving()
{
    if (m_Moving)
        Finish(MoveResult::Cancelled);
}

void Actor::Finish(MoveResult result)
{
    m_Moving = false;
    m_LastResult = result;
    if (result == MoveResult::Arrived)
    {
        if (Trace* trace = Tracing(GetRuntime()))
            trace->Record(&GetObject(), "EventArrive");
        EventArrive.Raise();
    }
}

void Actor::OnEnable() { GetRuntime().Service<ActorRegistry>().Add(this); }

void Actor::OnDisable()
{
    StopMoving();
    if (ActorRegistry* registry = GetRuntime().GetServices().Find<ActorRegistry>())
        registry->Remove(this);
}

void Actor::OnUpdate()
{
    if (!m_Moving)
        return;
    SceneObject& object = GetObject();
    const float dt = static_cast<float>(GetRuntime().GetTime().Delta(m_Time));
    float budget = m_OrderSpeed * dt;
    Vec3 position = object.GetPosition();
    Vec3 heading{};

    while (m_Moving)
    {
        if (Vec3::Distance(position, m_Destination) <= m_StopDistance + 1e-4f)
        {
            object.SetPosition(position);
            Finish(MoveResult::Arrived);
            return;
        }
        if (m_PathIndex >= m_Path.size())
        {
            // Reached the end of the path without getting within the stop distance (the destination
            // lies off the mesh by more than that): the path's end is as close as walking gets.
            object.SetPosition(position);
            Finish(MoveResult::Arrived);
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
        const float leg = distance - stopAt;
        if (distance > 1e-6f)
            heading = toCorner / distance;
        if (leg <= budget)
        {
            position = position + heading * leg;
            budget -= leg;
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
    const Vec3 flat{heading.x, 0.0f, heading.z};
    if (flat.SqrMagnitude() > 1e-8f)
    {
        const Quat want = Quat::LookRotation(flat);
        object.SetRotation(Quat::RotateTowards(object.GetRotation(), want, m_AngularSpeed * dt));
    }
}

void ActorRegistry::Add(Actor* actor)
{
    if (std::find(m_Actors.begin(), m_Actors.end(), actor) == m_Actors.end())
        m_Actors.push_back(actor);
}

void ActorRegistry::Remove(Actor* actor) { std::erase(m_Actors, actor); }

Actor* ActorRegistry::GetPlayer() const
{
    for (Actor* actor : m_Actors)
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
