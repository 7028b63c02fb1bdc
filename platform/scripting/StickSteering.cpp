/*
 * Turns the current stick value into a move order for the Actor on each update; m_Steering limits
 * the stop order to one per release or disable.
 */
#include "platform/scripting/StickSteering.h"

#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/StickInputs.h"

#include <cmath>

namespace vigil
{

void StickSteering::OnUpdate()
{
    Actor* actor = GetObject().GetComponent<Actor>();
    if (actor == nullptr)
        return;
    Vec2 value = GetRuntime().Service<StickInputs>().Current();
    const float length = std::sqrt(value.x * value.x + value.y * value.y);
    // The negated comparison also catches a NaN length, which counts as no push.
    if (!(length > 0.0f) || !std::isfinite(length))
    {
        if (m_Steering)
            actor->MoveToDirection({}, Space::World, 0);
        m_Steering = false;
        return;
    }
    // A diagonal (1, 1) has length 1.41 and becomes (0.71, 0.71); (0.3, 0.4) has length 0.5 and
    // keeps half speed.
    if (length > 1.0f)
        value = value / length;
    actor->MoveToDirection(Vec3{value.x, 0.0f, value.y} * actor->GetLinearSpeed(), Space::Camera, 0);
    m_Steering = true;
}

void StickSteering::OnDisable()
{
    if (!m_Steering)
        return;
    m_Steering = false;
    if (Actor* actor = GetObject().GetComponent<Actor>())
        actor->MoveToDirection({}, Space::World, 0);
}

} // namespace vigil
