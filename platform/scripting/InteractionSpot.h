#pragma once
// A place the player can use (a door, a switch) that is on or off by its own flag, not by its
// object's activation: a spot switched off still stands in the scene. m_Active is the state it starts
// in; SetSpotActive raises EventOnActivate or EventOnDeactivate, and traces EventSpot, only when the
// state really changes.
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace vigil
{

class InteractionSpot : public Component
{
public:
    bool m_Active = true;

    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override { v("m_Active", m_Active); }

    bool IsSpotActive() const { return m_Active; }
    void SetSpotActive(bool active);

    Event<> EventOnActivate;
    Event<> EventOnDeactivate;
};

} // namespace vigil
