#pragma once
// One finger on the touchscreen as one frame sees it. Positions are screen pixels from the bottom
// left, as the UI's; the delta is the movement since the frame before.
#include "platform/math/Vec2.h"

#include <string_view>

namespace vigil
{

enum class TouchPhase
{
    Began,
    Moved,
    Stationary,
    Ended,
    Canceled,
};

struct Touch
{
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};
    Vec2 deltaPosition{};
};

std::string_view TouchPhaseName(TouchPhase phase);

} // namespace vigil
