#pragma once
// One pointer event of the UI: a finger or the left mouse button on an element. Positions are
// screen pixels from the bottom left.
#include "platform/math/Vec2.h"

namespace vigil
{

class Camera;

struct PointerEventData
{
    int pointerId = 0;        // the finger, or UiPointerSystem::MOUSE_POINTER_ID
    Vec2 position{};
    Vec2 delta{};             // movement since the pointer's previous event
    Vec2 pressPosition{};     // where it went down
    const Camera* pressEventCamera = nullptr; // the pressed canvas's event camera; null for an overlay
};

} // namespace vigil
