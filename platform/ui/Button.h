#pragma once
// Something to press: a click runs the listeners of onClick, which a level file wires to operations
// ("onClick": [{"object": "Panel", "component": "SettingsPanel", "operation": "Close"}]).
// A tap on it (pointer down, then up while still over it) clicks it too.
#include "platform/scene/Component.h"
#include "platform/scripting/SceneCallback.h"
#include "platform/ui/PointerHandler.h"

namespace vigil
{

class Button final : public Component, public PointerHandler
{
public:
    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override
    {
        v("interactable", m_Interactable);
        v("onClick", m_OnClick);
    }

    // Invokes onClick, and traces EventClick, when the button's object is active in the hierarchy
    // and the button is enabled and interactable; otherwise nothing happens. Returns whether it did.
    bool Click();

    bool IsInteractable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    SceneCallback& OnClick() { return m_OnClick; }

    void OnPointerUp(const PointerEventData& e) override;

private:
    bool m_Interactable = true;
    SceneCallback m_OnClick;
};

} // namespace vigil
