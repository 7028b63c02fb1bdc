#pragma once
// Marks an object as one physical body made of the colliders on it and on its descendants: hits on
// any of them report this object (RaycastHit::object). It has no dynamics. The nearest body up the
// hierarchy wins, and only while it is active and enabled.
#include "platform/scene/Component.h"

namespace vigil
{

class PhysicsBody : public Component
{
public:
    bool Ticks() const override { return false; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void TellWorld() const;
};

} // namespace vigil
