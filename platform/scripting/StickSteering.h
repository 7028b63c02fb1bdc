#pragma once
// The player's input from the on-screen sticks (StickInputs): each frame the first shown stick's
// value, turned with the main camera's heading, steers the object's Actor at its linear speed times
// how far the stick is pushed. Once the stick reads zero again the walk stops, once, so that other
// orders (a click to walk, a cutscene) are left alone while the stick is not used.
#include "platform/scene/Component.h"

namespace vigil
{

class StickSteering final : public Component
{
public:
    void Describe(FieldVisitor&) override {}
    bool IsSteering() const { return m_Steering; }

protected:
    void OnUpdate() override;
    void OnDisable() override;

private:
    bool m_Steering = false;
};

} // namespace vigil
