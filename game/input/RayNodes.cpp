/*
 * Casts rays and sphere queries through the physics service and writes what they find to the
 * targets set on each node; one condition tests a camera's view without any cast. The two screen
 * nodes share CameraRay and differ just in the ray they hand it. The other nodes query physics
 * themselves from an object or a given point. A hit is traced before its result is stored. A
 * missing runtime, camera or origin ends a run before anything is written, so the targets keep
 * their earlier values.
 */
#include "game/input/RayNodes.h"

#include "game/input/RayHitTrace.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/BuiltinSources.h"

#include <array>

namespace vigil::game
{

namespace
{

// In world units. The screen nodes have no distance setting, so this bounds both of them.
constexpr float SCREEN_RAY_LENGTH = 1000.0f;

// The bits survive the change of sign: -1 becomes 0xFFFFFFFF, which selects all 32 layers.
std::uint32_t Mask(std::int32_t bits) { return static_cast<std::uint32_t>(bits); }

// The collider's own object, for the trace. It can differ from hit.object, which
// InstructionRaycastCollision stores.
const SceneObject* HitObject(const RaycastHit& hit) { return hit.collider != nullptr ? &hit.collider->GetObject() : nullptr; }

// The first hit of a ray from the main camera; false without a camera or a hit.
bool CameraRay(Runtime& runtime, const ScriptArgs& args, std::string_view node, const Ray& ray, std::int32_t mask, Vec3& point)
{
    RaycastHit hit;
    if (!Physics::Of(runtime).Raycast(ray.origin, ray.direction, SCREEN_RAY_LENGTH, &hit, Mask(mask)))
        return false;
    // Written on a hit alone. The callers pass their m_worldPosition here, so a miss leaves the
    // point of the last hit in it.
    point = hit.point;
    TraceRayHit(runtime, args.GetSelf(), node, ray.origin, hit.point, HitObject(hit));
    return true;
}

} // namespace

ConditionIsSeenByCamera::ConditionIsSeenByCamera()
    : m_Camera(ObjectSource::Make<GetSceneObjectNone>()), m_Target(ObjectSource::Make<GetSceneObjectNone>())
{
}

bool ConditionIsSeenByCamera::Check(const ScriptArgs& args) const
{
    SceneObject* cameraObject = m_Camera.Get(args);
    SceneObject* target = m_Target.Get(args);
    const Camera* camera = cameraObject != nullptr ? cameraObject->GetComponent<Camera>() : nullptr;
    if (camera == nullptr || target == nullptr)
        return false;
    // The pivot only, and strictly inside: the view's edge is outside, and so is anything behind or in
    // the camera's own plane (the projection would treat that as just in front).
    const SceneObject& eye = camera->GetObject();
    // The offset turned into the camera's own axes, where z runs along the view. For an unrotated
    // camera at the origin, a target at (0, 0, -5) has depth -5 and fails. The negated test below
    // also rejects NaN.
    const float depth = eye.GetRotation().InverseRotate(target->GetPosition() - eye.GetPosition()).z;
    if (!(depth > 0.0f))
        return false;
    // Viewport coordinates run from 0 to 1 across the view, so (0.5, 0.5) is its centre. Physics
    // is not asked, so a wall in between does not change the answer.
    const Vec3 p = camera->WorldToViewportPoint(target->GetPosition());
    return p.x > 0.0f && p.x < 1.0f && p.y > 0.0f && p.y < 1.0f;
}

Task instructionLayerRaycastCursor::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    const Camera* camera = runtime != nullptr ? Camera::Main(*runtime) : nullptr;
    if (camera == nullptr)
        co_return;
    const Vec2 pointer = runtime->Service<Input>().MousePosition();
    // A miss leaves m_Position as it was, so a graph reading it sees the last point hit.
    if (CameraRay(*runtime, args, "instructionLayerRaycastCursor", camera->ScreenPointToRay(pointer), m_layerMask, m_worldPosition))
        m_Position.Set(args, m_worldPosition);
}

Task instructionLayerRaycastScreenCenter::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    const Camera* camera = runtime != nullptr ? Camera::Main(*runtime) : nullptr;
    if (camera == nullptr)
        co_return;
    const SceneObject& eye = camera->GetObject();
    // The middle of the view lies along the camera's forward, so neither the pointer nor the
    // screen size is needed.
    if (CameraRay(*runtime, args, "instructionLayerRaycastScreenCenter", Ray{eye.GetPosition(), eye.GetForward().Normalized()},
                  m_layerMask, m_worldPosition))
        m_Position.Set(args, m_worldPosition);
}

InstructionRaycastCollision::InstructionRaycastCollision()
    : m_OriginTransform(ObjectSource::Make<GetSceneObjectNone>()),
      m_Distance(NumberSource::Make<GetDecimalConstant>(50.0)),
      m_StoreCollision(ObjectTarget::Make<SetSceneObjectGlobalName>(""))
{
}

std::string InstructionRaycastCollision::Title() const
{
    static constexpr const char* NAMES[] = {"Forward", "Backward", "Up", "Down"};
    // A negative value turns into a huge unsigned index, so the one test below catches it as well
    // and the title shows "?".
    const auto index = static_cast<std::size_t>(m_LocalDirection);
    return "Raycast Collision From " + m_OriginTransform.ToString() + " pointing " + (index < 4 ? NAMES[index] : "?");
}

Task InstructionRaycastCollision::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    SceneObject* origin = m_OriginTransform.Get(args);
    if (runtime == nullptr || origin == nullptr)
        co_return;
    const float distance = static_cast<float>(m_Distance.Get(args));
    Vec3 direction;
    // The directions are the origin's own axes, so the ray turns with the object.
    switch (m_LocalDirection)
    {
    case LocalDirection::Forward: direction = origin->GetForward(); break;
    case LocalDirection::Backward: direction = -origin->GetForward(); break;
    case LocalDirection::Up: direction = origin->GetUp(); break;
    case LocalDirection::Down: direction = -origin->GetUp(); break;
    }
    RaycastHit hit;
    // One of the two targets is written, never both. A miss stores the end of the ray: from (0, 0,
    // 0) along z with distance 50, that is (0, 0, 50).
    if (Physics::Of(*runtime).Raycast(origin->GetPosition(), direction, distance, &hit, Mask(m_LayerMask)))
    {
        TraceRayHit(*runtime, args.GetSelf(), "InstructionRaycastCollision", origin->GetPosition(), hit.point, HitObject(hit));
        m_StoreCollision.Set(args, hit.object); // the body's object when the collider belongs to one
    }
    else
        m_StoreNoCollision.Set(args, origin->GetPosition() + direction.Normalized() * distance);
}

// Tests a single candidate in three steps: inside the sphere, inside the cone, then nothing in the
// way. m_IsTargetDetected carries over between runs, so losing the target to an empty sphere
// clears the stored object once.
Task InstructionSimpleFieldOfView::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    SceneObject* origin = m_Origin.Get(args);
    if (runtime == nullptr || origin == nullptr)
        co_return;
    const Vec3 eye = origin->GetPosition();
    const float radius = static_cast<float>(m_Radius.Get(args));
    const float angle = static_cast<float>(m_Angle.Get(args));
    PhysicsQuery& physics = Physics::Of(*runtime);
    // Room for 16 colliders; the query is told this size and must not write past it.
    std::array<Collider*, 16> found{};
    const int count = physics.OverlapSphere(eye, radius, found.data(), static_cast<int>(found.size()), Mask(m_TargetMask));
    // The first collider that is not the looker's own: an origin on a target layer must not see itself.
    Collider* first = nullptr;
    // Takes the first in the order the query returned them, which is not sorted here by distance.
    // If that one fails the tests below, the others are not tried.
    for (int i = 0; i < count && first == nullptr; ++i)
        if (found[static_cast<std::size_t>(i)] != nullptr && !found[static_cast<std::size_t>(i)]->GetObject().IsChildOf(*origin))
            first = found[static_cast<std::size_t>(i)];
    if (first != nullptr)
    {
        SceneObject& target = first->GetObject();
        const Vec3 toTarget = target.GetPosition() - eye;
        const Vec3 direction = toTarget.Normalized();
        // m_Angle is the full width of the cone: 90 accepts targets less than 45 degrees to either
        // side. The ray stops at the target's pivot, so obstacles behind it do not count.
        if (Vec3::Angle(direction, origin->GetForward()) < angle / 2.0f &&
            !physics.Raycast(eye, direction, toTarget.Magnitude(), nullptr, Mask(m_ObstructionMask)))
        {
            TraceRayHit(*runtime, args.GetSelf(), "InstructionSimpleFieldOfView", eye, target.GetPosition(), &target);
            m_IsTargetDetected = true;
            m_StoreDetectedTarget.Set(args, &target);
            co_return;
        }
    }
    else if (!m_IsTargetDetected)
    {
        co_return;
    }
    // Reached when the candidate failed the cone or the obstruction test, or when the sphere
    // became empty after a detection. With the flag now false, the next empty run leaves early and
    // writes nothing.
    m_IsTargetDetected = false;
    m_StoreDetectedTarget.Set(args, nullptr);
}

InstructionStoreRaycastPosition::InstructionStoreRaycastPosition()
    : m_Distance(NumberSource::Make<GetDecimalConstant>(50.0))
{
}

Task InstructionStoreRaycastPosition::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    if (runtime == nullptr)
        co_return;
    const Vec3 origin = m_Origin.Get(args);
    const Vec3 direction = m_Direction.Get(args);
    const float distance = static_cast<float>(m_Distance.Get(args));
    RaycastHit hit;
    // A hit and a miss go to separate targets, and the other one keeps its old value. With
    // direction (0, 0, 2) and distance 50, a miss stores a point 100 units from the origin.
    if (Physics::Of(*runtime).Raycast(origin, direction, distance, &hit, Mask(m_LayerMask)))
    {
        TraceRayHit(*runtime, args.GetSelf(), "InstructionStoreRaycastPosition", origin, hit.point, HitObject(hit));
        m_StoreCollision.Set(args, hit.point);
    }
    else // the direction as given, so a longer one puts this end point further than the cast reached
        m_StoreNoCollision.Set(args, origin + direction * distance);
}

} // namespace vigil::game
