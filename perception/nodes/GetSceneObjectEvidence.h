#pragma once
// A reference to an Evidence component, as an object source: it yields the evidence's scene object.
// Evidence nodes use it as their default, empty until the designer picks a piece of evidence.
#include "perception/senses/Evidence.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/ValueSource.h"

namespace vigil
{

class GetSceneObjectEvidence : public Cloneable<GetSceneObjectEvidence, ValueKind<SceneObject*>>
{
public:
    Ref<Evidence> m_Evidence;

    GetSceneObjectEvidence() = default;
    explicit GetSceneObjectEvidence(Evidence* evidence) : m_Evidence(evidence) {}
    VIGIL_NODE_INFO("Evidence", "Perception/Evidence", "Reference to a Evidence game object")
    void Describe(FieldVisitor& v) override { v("m_Evidence", m_Evidence); }

    SceneObject* Get(const ScriptArgs&) const override { return Get(); }
    // The same result when evaluated for a plain scene object: a reference does not depend on it.
    SceneObject* Get(const SceneObject*) const { return Get(); }
    // The referenced evidence's object, or none.
    SceneObject* Get() const
    {
        Evidence* e = m_Evidence.Get();
        return e != nullptr ? &e->GetObject() : nullptr;
    }
    std::string DisplayText() const override
    {
        Evidence* e = m_Evidence.Get();
        return e != nullptr ? e->GetObject().GetName() : std::string("(none)");
    }

    // An object source holding a reference, empty or to the given evidence.
    static ObjectSource Create(Evidence* evidence = nullptr) { return ObjectSource::Make<GetSceneObjectEvidence>(evidence); }
};

// The Evidence component of the object a source gives, or none.
inline Evidence* EvidenceOf(const ObjectSource& source, const ScriptArgs& args)
{
    SceneObject* object = source.Get(args);
    return object != nullptr ? object->GetComponent<Evidence>() : nullptr;
}

} // namespace vigil
