/*
 * On each Input step, Step reads the touches and then the mouse, and hands them to Press, Move or
 * Release. Press hit-tests the scene and adds an entry to m_Pointers; Move and Release look that
 * entry up by id, so a pointer that went down on nothing is ignored until it presses again.
 * Handlers may change components or pointers while they run, so each of these methods brings
 * m_Pointers up to date before calling them.
 */
#include "platform/ui/UiPointerSystem.h"

#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace vigil
{

namespace
{

// The enabled handlers of an object, copied: a handler may add or remove components.
std::vector<PointerHandler*> HandlersOf(const SceneObject& object)
{
    std::vector<PointerHandler*> handlers;
    // PointerHandler is not a Component, so the cast goes across from one base of the object to
    // the other, and gives null for a component that does not implement it.
    for (const auto& c : object.GetAllComponents())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h != nullptr && c->IsActiveAndEnabled())
            handlers.push_back(h);
    return handlers;
}

bool IsRaycastTarget(const SceneObject& object)
{
    std::vector<Graphic*> graphics;
    object.GetComponents(graphics);
    // An object without graphics is hit by its rectangle alone; one whose graphics are all
    // disabled or have the flag off lets the press through to what lies beneath.
    return graphics.empty() || std::any_of(graphics.begin(), graphics.end(), [](const Graphic* g) {
               return g->IsActiveAndEnabled() && g->m_RaycastTarget;
           });
}

// Each match overwrites `hit`, so the last one in depth-first order wins: a child beats its
// parent, and a later sibling an earlier one.
void Walk(const SceneObject& object, const Canvas* canvas, Vec2 point, RectTransform*& hit)
{
    if (!object.IsActiveInHierarchy()) return;
    // A nested canvas takes over for its subtree. A disabled one stops hits on its own elements,
    // yet the walk goes on, since an enabled canvas further down may still take the press.
    if (const Canvas* own = object.GetComponent<Canvas>()) canvas = own;
    if (canvas != nullptr && canvas->IsActiveAndEnabled())
        if (RectTransform* rect = object.GetComponent<RectTransform>())
            if (IsRaycastTarget(object) && !HandlersOf(object).empty() &&
                RectangleContainsScreenPoint(*rect, point, canvas->GetEventCamera()))
                hit = rect;
    // Children are tried even when the point misses this object, as they may stick out of its
    // rectangle.
    for (const SceneObject* child : object.GetChildren())
        Walk(*child, canvas, point, hit);
}

const Camera* EventCamera(const SceneObject& object)
{
    const Canvas* canvas = FindCanvas(object);
    return canvas != nullptr ? canvas->GetEventCamera() : nullptr;
}

template <typename F> void Send(SceneObject* object, F call)
{
    if (object == nullptr) return;
    for (PointerHandler* h : HandlersOf(*object))
        call(*h);
}

} // namespace

UiPointerSystem::UiPointerSystem(Runtime& runtime) : m_Runtime(runtime), m_Input(runtime.Service<Input>())
{
    m_Stepped = m_Input.EventStepped.Add([this] { Step(); });
}

// The listener captures `this`, so it must not outlive the system.
UiPointerSystem::~UiPointerSystem() { m_Input.EventStepped.Remove(m_Stepped); }

RectTransform* UiPointerSystem::HitTest(Vec2 screenPoint) const
{
    RectTransform* hit = nullptr;
    for (const SceneObject* root : m_Runtime.GetScene().GetRoots())
        Walk(*root, nullptr, screenPoint, hit);
    return hit;
}

// The result points into m_Pointers and holds only until an entry is added or erased.
UiPointerSystem::Pointer* UiPointerSystem::Find(int id)
{
    const auto found = std::find_if(m_Pointers.begin(), m_Pointers.end(), [id](const Pointer& p) { return p.id == id; });
    return found != m_Pointers.end() ? &*found : nullptr;
}

SceneObject* UiPointerSystem::PressedObject(int pointerId) const
{
    for (const Pointer& p : m_Pointers)
        if (p.id == pointerId) return p.target.Get();
    return nullptr;
}

bool UiPointerSystem::IsDragging(int pointerId) const
{
    for (const Pointer& p : m_Pointers)
        if (p.id == pointerId) return p.dragging;
    return false;
}

void UiPointerSystem::Step()
{
    for (int i = 0; i < m_Input.TouchCount(); ++i)
    {
        const Touch& touch = m_Input.GetTouch(i);
        switch (touch.phase)
        {
        case TouchPhase::Began: Press(touch.fingerId, touch.position); break;
        case TouchPhase::Moved: Move(touch.fingerId, touch.position); break;
        case TouchPhase::Stationary: break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled: Release(touch.fingerId, touch.position); break;
        }
    }
    const Vec2 mouse = m_Input.MousePosition();
    if (m_Input.GetMouseButtonDown(0)) Press(MOUSE_POINTER_ID, mouse);
    else if (m_Input.GetMouseButton(0) && !(m_Input.MouseDelta() == Vec2{})) Move(MOUSE_POINTER_ID, mouse);
    else if (m_Input.GetMouseButtonUp(0)) Release(MOUSE_POINTER_ID, mouse);
}

void UiPointerSystem::Press(int id, Vec2 position)
{
    // A press without a lift before (a lost event): the old one lets go first.
    if (Find(id) != nullptr) Release(id, position);
    RectTransform* hit = HitTest(position);
    if (hit == nullptr) return;
    SceneObject& object = hit->GetObject();
    // Added before the handlers run, so PressedObject already answers for this pointer inside
    // OnPointerDown.
    m_Pointers.push_back({id, Ref<SceneObject>(&object), position, position, false});
    const PointerEventData e{id, position, {}, position, EventCamera(object)};
    Send(&object, [&](PointerHandler& h) { h.OnPointerDown(e); });
}

void UiPointerSystem::Move(int id, Vec2 position)
{
    Pointer* p = Find(id);
    if (p == nullptr) return;
    SceneObject* object = p->target.Get();
    // The object is gone; its entry stays until the lift or the next press with this id removes
    // it.
    if (object == nullptr) return;
    // Measured from the press, not the last move, so slow creeping adds up. Pressed at (100, 100),
    // a move to (106, 100) sends nothing and leaves lastPosition alone; the next to (112, 100) is
    // 12 pixels away and starts the drag with a delta of (12, 0).
    const bool begins = !p->dragging && Vec2::Distance(position, p->pressPosition) > DRAG_THRESHOLD;
    if (!p->dragging && !begins) return;
    const PointerEventData e{id, position, position - p->lastPosition, p->pressPosition, EventCamera(*object)};
    p->dragging = true;
    p->lastPosition = position;
    // Handlers may press or lift other pointers: `p` is not used past here.
    if (begins) Send(object, [&](PointerHandler& h) { h.OnBeginDrag(e); });
    Send(object, [&](PointerHandler& h) { h.OnDrag(e); });
}

void UiPointerSystem::Release(int id, Vec2 position)
{
    const auto found = std::find_if(m_Pointers.begin(), m_Pointers.end(), [id](const Pointer& p) { return p.id == id; });
    if (found == m_Pointers.end()) return;
    // Copied and erased before the handlers run: during OnPointerUp the pointer no longer counts
    // as down, and a handler may start a new press.
    const Pointer p = *found;
    m_Pointers.erase(found);
    SceneObject* object = p.target.Get();
    if (object == nullptr) return;
    const PointerEventData e{id, position, position - p.lastPosition, p.pressPosition, EventCamera(*object)};
    Send(object, [&](PointerHandler& h) { h.OnPointerUp(e); });
    // The target is looked up again because OnPointerUp may have destroyed the object; Send skips
    // null.
    if (p.dragging) Send(p.target.Get(), [&](PointerHandler& h) { h.OnEndDrag(e); });
}

} // namespace vigil
