/*
 * Multiplies fades up the parent chain: 0.5 on an element and 0.5 on its parent give 0.25.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/math/MathUtil.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

#include <cmath>
#include <vector>

namespace vigil
{

float CanvasGroup::GetAlpha() const { return std::isnan(m_Alpha) ? 0.0f : Clamp01(m_Alpha); }

float GetEffectiveAlpha(const SceneObject& object)
{
    float alpha = 1.0f;
    std::vector<CanvasGroup*> groups;
    for (const SceneObject* o = &object; o != nullptr; o = o->GetParent())
    {
        o->GetComponents(groups);
        for (const CanvasGroup* group : groups)
            if (group->IsEnabled()) alpha *= group->GetAlpha();
        // Tested after this object's groups are multiplied in, so a group beside the canvas counts
        // and those above it do not.
        if (o->GetComponent<Canvas>() != nullptr) break;
    }
    return alpha;
}

} // namespace vigil
