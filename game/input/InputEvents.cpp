/*
 * Turns touches, camera rays, trigger volumes, interaction spots and device changes into graph
 * runs. Two styles are used: the tap trigger and the ray events poll on every update, while the
 * others are called back by physics, a spot or the input service. The ray events share Sample,
 * which limits the rate and remembers the last ray, and m_WasHit, which turns repeated samples
 * into single changes. The subscribing events keep connection ids and must give them back before
 * they go away or subscribe again.
 */
#include "game/input/InputEvents.h"

#include "game/input/RayHitTrace.h"
#include "platform/app/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil::game
{

namespace
{

// The cast lets a negative mask work as plain bits: ~(1 << 2) is -5, or 0xFFFFFFFB, which has no
// bit in common with layer 2 (0x4) but shares 0x8 with layer 3.
bool InMask(std::int32_t mask, int layer) { return (static_cast<std::uint32_t>(mask) & LayerBit(layer)) != 0; }

} // namespace

void TriggerOnTouchOrClick::OnUpdate()
{
    // The base update runs even when IsActive is false or nothing touches the screen; only the tap
    // test below is skipped.
    ScriptTrigger::OnUpdate();
    Runtime& runtime = GetRuntime();
    const Input& input = runtime.Service<Input>();
    if (!IsActive || input.TouchCount() == 0)
        return;
    const Touch& touch = input.GetTouch(0);
    // A touch is in the Began phase only when it lands, so holding or dragging a finger does not
    // run the graph again.
    if (touch.phase != TouchPhase::Began)
        return;
    Camera* camera = targetCamera.Get();
    if (camera == nullptr)
    {
        camera = Camera::Main(runtime);
        if (camera == nullptr)
            return;
        targetCamera = camera;
    }
    const Ray ray = camera->ScreenPointToRay(touch.position);
    RaycastHit hit;
    // Objects outside layerMask are invisible to this ray, so they neither receive the tap nor
    // block it. The default of -1 has every bit set and excludes no layer.
    if (!Physics::Of(runtime).Raycast(ray.origin, ray.direction, RAY_LENGTH, &hit, static_cast<std::uint32_t>(layerMask)))
        return;
    // Recorded before the checks below, so the trace also shows taps that were blocked by another
    // object or were too far away.
    TraceRayHit(runtime, &GetObject(), "TriggerOnTouchOrClick", ray.origin, hit.point,
                hit.collider != nullptr ? &hit.collider->GetObject() : nullptr);
    if (hit.collider == nullptr || &hit.collider->GetObject() != &GetObject())
        return; // something else was hit first
    // The distance runs from the camera's own position, not from the ray's origin, and the limit
    // is inclusive: with maxDistance 10, a hit at exactly 10 still counts.
    if (checkDistance && Vec3::Distance(camera->GetObject().GetPosition(), hit.point) > maxDistance)
        return;
    Execute(&GetObject());
}

// An empty result means "no news" and differs from false, which is a real miss: callers leave
// m_WasHit alone on empty, so a missing camera does not end a hit.
std::optional<bool> EventOnRaycastHitLayer::Sample(ScriptTrigger& trigger)
{
    Runtime& runtime = trigger.GetRuntime();
    const auto now = static_cast<float>(runtime.GetTime().GetTime());
    if (now < m_NextCheckTime)
        return std::nullopt;
    // The next time counts from this sample, not from the planned one: with an interval of 0.1, a
    // sample taken at 0.25 makes the next due at 0.35. A long frame is therefore followed by one
    // sample, not a burst. It is set before the camera lookup, so that is also retried only once
    // per interval.
    m_NextCheckTime = now + m_CheckInterval;
    const Camera* camera = Camera::Main(runtime);
    if (camera == nullptr)
        return std::nullopt;
    const SceneObject& eye = camera->GetObject();
    m_SampleFrom = eye.GetPosition();
    m_SampleHit = RaycastHit{};
    return Physics::Of(runtime).Raycast(m_SampleFrom, eye.GetForward().Normalized(), m_MaxDistance, &m_SampleHit,
                                        static_cast<std::uint32_t>(m_TargetLayers));
}

// The ray's state as it changes: hitting the layers or not.
void EventOnRaycastHitLayer::TraceChange(ScriptTrigger& trigger, bool hit, std::string_view node) const
{
    Trace* trace = Tracing(trigger.GetRuntime());
    if (trace == nullptr)
        return;
    trace->Record(&trigger.GetObject(), TraceEvents::RaycastLayer, {{TraceEvents::RaycastLayer.hit, hit}});
    if (hit)
        TraceRayHit(trigger.GetRuntime(), &trigger.GetObject(), node, m_SampleFrom, m_SampleHit.point,
                    m_SampleHit.collider != nullptr ? &m_SampleHit.collider->GetObject() : nullptr);
}

void EventOnRaycastHitLayer::OnUpdate(ScriptTrigger& trigger)
{
    const std::optional<bool> hit = Sample(trigger);
    if (!hit)
        return;
    // Only a change of state gets through: the samples miss, hit, hit, miss, hit run the graph
    // twice, on the second and the fifth. Losing the hit is traced but runs nothing.
    if (*hit && !m_WasHit)
    {
        m_WasHit = true;
        TraceChange(trigger, true, "EventOnRaycastHitLayer");
        trigger.Execute(&trigger.GetObject());
    }
    else if (!*hit && m_WasHit)
    {
        m_WasHit = false;
        TraceChange(trigger, false, "EventOnRaycastHitLayer");
    }
}

// With both switches on, the samples hit, hit, miss run the graph on the first and third. With
// m_TriggerOnMiss off, m_WasHit stays true after the first hit, so later hits do not fire.
void EventOnRaycastLayerChange::OnUpdate(ScriptTrigger& trigger)
{
    const std::optional<bool> hit = Sample(trigger);
    if (!hit)
        return;
    // The state moves only on a sample that fires (with one of the two switches off, see the docs).
    if (*hit && !m_WasHit && m_TriggerOnHit)
    {
        m_WasHit = true;
        TraceChange(trigger, true, "EventOnRaycastLayerChange");
        trigger.Execute(&trigger.GetObject());
    }
    else if (!*hit && m_WasHit && m_TriggerOnMiss)
    {
        m_WasHit = false;
        TraceChange(trigger, false, "EventOnRaycastLayerChange");
        trigger.Execute(&trigger.GetObject());
    }
}

void EventTriggerEnterLayer::OnCreated(ScriptTrigger& trigger) { trigger.RequirePhysicsBody(); }

void EventTriggerEnterLayer::OnTriggerEnter(ScriptTrigger& trigger, Collider& other)
{
    if (!trigger.IsActiveAndEnabled())
        return;
    SceneObject& entering = other.GetObject();
    if (!InMask(m_LayerMask, entering.GetLayer()))
        return;
    // The entering object is passed to the graph, unlike the other events here, which pass the
    // trigger's own object.
    trigger.Execute(&entering);
}

EventOnHotspotOnChange::EventOnHotspotOnChange() : m_Hotspot(SelfSource()) {}

void EventOnHotspotOnChange::Detach()
{
    if (InteractionSpot* spot = m_Cache.Get())
    {
        // The exchange clears each stored id as it is handed back, so the same connection is never
        // removed twice.
        spot->EventOnActivate.Remove(std::exchange(m_OnActivate, 0));
        spot->EventOnDeactivate.Remove(std::exchange(m_OnDeactivate, 0));
    }
}

void EventOnHotspotOnChange::OnEnabled(ScriptTrigger& trigger)
{
    SceneObject& self = trigger.GetObject();
    SceneObject* object = m_Hotspot.Get(ScriptArgs(self, &self));
    m_Cache = object != nullptr ? object->GetComponent<InteractionSpot>() : nullptr;
    InteractionSpot* spot = m_Cache.Get();
    if (spot == nullptr)
        return;
    Detach(); // never attached twice
    Ref<ScriptTrigger> owner(&trigger);
    const auto run = [owner] {
        if (ScriptTrigger* t = owner.Get())
            t->Execute(&t->GetObject());
    };
    m_OnActivate = spot->EventOnActivate.Add(run);
    m_OnDeactivate = spot->EventOnDeactivate.Add(run);
}

void EventOnHotspotOnChange::OnDisabled(ScriptTrigger& trigger)
{
    (void)trigger;
    Detach();
}

// The subscribed callback captures this node's bare pointer, so the connection must be removed
// before the node's memory goes.
EventOnInputDeviceChange::~EventOnInputDeviceChange() { Unsubscribe(); }

void EventOnInputDeviceChange::Unsubscribe()
{
    if (m_Input != nullptr)
        m_Input->EventDeviceChange.Remove(std::exchange(m_Connection, 0));
    m_Input = nullptr;
}

void EventOnInputDeviceChange::OnStart(ScriptTrigger& trigger)
{
    // Starting again drops the earlier connection first; otherwise one device change would run the
    // graph twice.
    Unsubscribe();
    m_Trigger = &trigger;
    m_Input = &trigger.GetRuntime().Service<Input>();
    m_Connection = m_Input->EventDeviceChange.Add([this](const InputDevice& device, InputDeviceChange change) {
        ScriptTrigger* t = m_Trigger.Get();
        if (t == nullptr || change != m_ChangeType)
            return;
        if (m_ShowDeviceNameDebug)
            t->GetRuntime().GetLog().Info(device.displayName);
        SceneObject& self = t->GetObject();
        // The name is stored before the graph runs, so its instructions can already read it.
        m_StoreDeviceNameTo.Set(ScriptArgs(self, &self), device.displayName);
        t->Execute(&self);
    });
}

bool ConditionInputIsGamepadConnected::Check(const ScriptArgs& args) const
{
    Runtime* runtime = args.GetRuntime();
    const InputDevice* gamepad = runtime != nullptr ? runtime->Service<Input>().CurrentGamepad() : nullptr;
    // The target is written only when a gamepad is present; after a disconnect it keeps the last
    // name, so rely on the returned result. The touchscreen condition works the same way.
    if (gamepad != nullptr)
        m_StoreDeviceNameTo.Set(args, gamepad->displayName);
    return gamepad != nullptr;
}

bool ConditionInputIsTouchscreenConnected::Check(const ScriptArgs& args) const
{
    Runtime* runtime = args.GetRuntime();
    const InputDevice* screen = runtime != nullptr ? runtime->Service<Input>().CurrentTouchscreen() : nullptr;
    if (screen != nullptr)
        m_StoreDeviceNameTo.Set(args, screen->displayName);
    return screen != nullptr;
}

} // namespace vigil::game
