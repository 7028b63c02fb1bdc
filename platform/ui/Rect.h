#pragma once
// An axis-aligned rectangle of the UI: its lower-left corner and its size, in the units of the space
// it is given in. A negative size (anchors crossed, a large negative size delta) is kept as it is.
#include "platform/math/Vec2.h"

namespace vigil
{

struct Rect
{
    Vec2 min;
    Vec2 size;

    Vec2 Max() const { return min + size; }
    Vec2 Center() const { return min + size * 0.5f; }
    bool operator==(const Rect&) const = default;
};

} // namespace vigil
