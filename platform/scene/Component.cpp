/*
 * Reaches the scene, runtime and life table through the owning object, so those getters need an
 * attached component.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

Scene& Component::GetScene() const { return m_Object->GetScene(); }

Runtime& Component::GetRuntime() const { return *m_Object->GetScene().GetRuntime(); }

const LifeTable* Component::GetLifeTable() const { return &m_Object->GetScene().GetLifeTable(); }

void Component::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    // The flag is already stored, so a component with no object yet keeps its setting.
    if (m_Object == nullptr || m_DestroyRequested)
        return;
    if (!m_Object->IsActiveInHierarchy())
        return;
    m_Object->GetScene().SetLive(*this, enabled);
}

} // namespace vigil
