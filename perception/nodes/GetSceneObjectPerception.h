#pragma once
// A reference to a Perception component, as an object source: it yields the perception's scene object.
// Perception nodes use it as their default, empty until the designer picks a perception.
#include "perception/core/Perception.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/ValueSource.h"

namespace vigil
{

class GetSceneObjectPerception : public Cloneable<GetSceneObjectPerception, ValueKind<SceneObject*>>
{
public:
    Ref<Perception> m_Perception;

    GetSceneObjectPerception() = default;
    explicit GetSceneObjectPerception(Perception* perception) : m_Perception(perception) {}
    VIGIL_NODE_INFO("Perception", "Perception/Perception", "Reference to a Perception game object")
    void Describe(FieldVisitor& v) override { v("m_Perception", m_Perception); }

    SceneObject* Get(const ScriptArgs&) const override { return Get(); }
    // The same result when evaluated for a plain scene object: a reference does not depend on it.
    SceneObject* Get(const SceneObject*) const { return Get(); }
    // The referenced perception's object, or none.
    SceneObject* Get() const
    {
        Perception* p = m_Perception.Get();
        return p != nullptr ? &p->GetObject() : nullptr;
    }
    std::string DisplayText() const override
    {
        Perception* p = m_Perception.Get();
        return p != nullptr ? p->GetObject().GetName() : std::string("(none)");
    }

    // An object source holding a reference, empty or to the given perception.
    static ObjectSource Create(Perception* perception = nullptr)
    {
        return ObjectSource::Make<GetSceneObjectPerception>(perception);
    }
};

// The Perception component of the object a source gives, or none.
inline Perception* PerceptionOf(const ObjectSource& source, const ScriptArgs& args)
{
    SceneObject* object = source.Get(args);
    return object != nullptr ? object->GetComponent<Perception>() : nullptr;
}

} // namespace vigil
