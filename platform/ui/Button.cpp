#include "platform/ui/Button.h"

#include "platform/runtime/Trace.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

bool Button::Click()
{
    if (!GetObject().IsActiveInHierarchy() || !IsEnabled() || !m_Interactable)
        return false;
    if (Trace* t = Tracing(GetRuntime()))
        t->Record(&GetObject(), "EventClick");
    m_OnClick.Invoke();
    return true;
}

} // namespace vigil
