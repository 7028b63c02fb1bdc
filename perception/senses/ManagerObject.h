#pragma once
// The scene object that a process-wide manager's animations belong to (a tween needs an owner), made
// on first need and made again if the scene lost it.
#include "platform/runtime/Runtime.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

#include <string>

namespace vigil
{

class ManagerObject
{
public:
    explicit ManagerObject(std::string name) : m_Name(std::move(name)) {}

    SceneObject& Get(Runtime& runtime)
    {
        SceneObject* object = m_Object.Get();
        if (object == nullptr || object->IsDestroyed())
        {
            object = &runtime.GetScene().CreateObject(m_Name);
            m_Object = Ref<SceneObject>(object);
        }
        return *object;
    }

private:
    std::string m_Name;
    Ref<SceneObject> m_Object;
};

} // namespace vigil
