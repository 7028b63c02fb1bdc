#pragma once
// A stick on the screen that steers: it reports where it is pushed, each axis in [-1, 1] with +y
// away from the player ("up"). The player's input reads the registered sticks through StickInputs.
#include "platform/math/Vec2.h"

namespace vigil
{

class SceneObject;

class StickInput
{
public:
    StickInput() = default;
    StickInput(const StickInput&) = delete;
    StickInput& operator=(const StickInput&) = delete;
    virtual ~StickInput() = default;

    virtual Vec2 Value() const = 0;
    // The object the stick is drawn on.
    virtual SceneObject* Root() const = 0;
};

} // namespace vigil
