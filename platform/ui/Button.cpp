/*
 * A tap reaches Click through OnPointerUp, which tests the lift point against the rectangle; code
 * may call Click directly, and both pass the same checks.
 */
#include "platform/ui/Button.h"

#include "platform/runtime/Trace.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace vigil
{

bool Button::Click()
{
    if (!GetObject().IsActiveInHierarchy() || !IsEnabled() || !m_Interactable)
        return false;
    // Recorded before the listeners run, so the click precedes whatever they trace.
    if (Trace* t = Tracing(GetRuntime()))
        t->Record(&GetObject(), TraceEvents::Click);
    m_OnClick.Invoke();
    return true;
}

void Button::OnPointerUp(const PointerEventData& e)
{
    // Lifted elsewhere, the press is called off.
    const RectTransform* rect = GetObject().GetComponent<RectTransform>();
    if (rect != nullptr && RectangleContainsScreenPoint(*rect, e.position, e.pressEventCamera)) Click();
}

} // namespace vigil
