#pragma once
// Turns touches and the left mouse button into pointer events on UI elements. A runtime service,
// made by the first Canvas enabled; it steps right after the Input service, at each frame's start.
//
// A press (a touch that began, the left button going down) goes to the element under it: the
// topmost, in drawing order (depth first, later on top), active element of an active, enabled
// canvas whose rectangle holds the point and whose object has an enabled PointerHandler component;
// an object with a Graphic counts only when one of its enabled graphics is a raycast target. Every
// enabled handler on that object hears OnPointerDown, and the element keeps the pointer until it
// lifts, wherever it goes. The first move farther than DRAG_THRESHOLD pixels from the press starts
// a drag (OnBeginDrag, then OnDrag), later moves are OnDrag; the lift sends OnPointerUp, then
// OnEndDrag when dragging.
#include "platform/math/Vec2.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"

#include <vector>

namespace vigil
{

class Input;
class RectTransform;
class Runtime;
class SceneObject;

class UiPointerSystem
{
public:
    static constexpr float DRAG_THRESHOLD = 10.0f; // pixels
    static constexpr int MOUSE_POINTER_ID = -1;

    explicit UiPointerSystem(Runtime& runtime);
    UiPointerSystem(const UiPointerSystem&) = delete;
    UiPointerSystem& operator=(const UiPointerSystem&) = delete;
    ~UiPointerSystem();

    // The element a press at this screen point would go to, or null.
    RectTransform* HitTest(Vec2 screenPoint) const;
    // The object a pointer pressed, while it is down and the object lives; null otherwise.
    SceneObject* PressedObject(int pointerId) const;
    bool IsDragging(int pointerId) const;

private:
    struct Pointer
    {
        int id = 0;
        Ref<SceneObject> target;
        Vec2 pressPosition{};
        Vec2 lastPosition{};
        bool dragging = false;
    };

    void Step();
    void Press(int id, Vec2 position);
    void Move(int id, Vec2 position);
    void Release(int id, Vec2 position);
    Pointer* Find(int id);

    Runtime& m_Runtime;
    Input& m_Input;
    EventConnection m_Stepped = 0;
    std::vector<Pointer> m_Pointers;
};

} // namespace vigil
