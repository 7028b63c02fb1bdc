#pragma once
// An on/off switch. isOn is its state as the scene holds it; onValueChanged receives the new state
// each time it really changes, from code or from the player. A level file wires it like a button's
// onClick; an operation taking one bool and given no "args" receives the new state.
#include "platform/scene/Component.h"
#include "platform/scripting/SceneCallback.h"

namespace vigil
{

class Toggle final : public Component
{
public:
    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override
    {
        v("isOn", m_IsOn);
        v("interactable", m_Interactable);
        v("onValueChanged", m_OnValueChanged);
    }

    bool IsOn() const { return m_IsOn; }
    // Notifies onValueChanged, and traces EventToggle, only when the state changes.
    void SetIsOn(bool on);
    // Sets the state and tells no one (a panel showing a stored setting).
    void SetIsOnWithoutNotify(bool on) { m_IsOn = on; }

    // Whether the player may flip it; code may set the state either way.
    bool IsInteractable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    SceneEvent<bool>& OnValueChanged() { return m_OnValueChanged; }

private:
    bool m_IsOn = true;
    bool m_Interactable = true;
    SceneEvent<bool> m_OnValueChanged;
};

} // namespace vigil
