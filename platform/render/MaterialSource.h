#pragma once
// Materials as a value a node setting reads (MaterialSource), like the other kinds of ValueSource.
#include "platform/render/RenderSettings.h"
#include "platform/scripting/ValueSource.h"

namespace vigil
{

using MaterialSource = ValueSource<MaterialRef>;

class GetMaterialConstant : public Cloneable<GetMaterialConstant, ValueKind<MaterialRef>>
{
public:
    MaterialRef m_Value;
    GetMaterialConstant() = default;
    explicit GetMaterialConstant(MaterialRef value) : m_Value(std::move(value)) {}
    VIGIL_NODE_INFO("Material", "Constants/Material", "A constant material")
    void Describe(FieldVisitor& v) override { v("m_Value", m_Value); }
    MaterialRef Get(const ScriptArgs&) const override { return m_Value; }
    std::optional<MaterialRef> FixedValue() const override { return m_Value; }
    std::string DisplayText() const override { return m_Value.IsEmpty() ? std::string("(none)") : m_Value.Name(); }
};

} // namespace vigil
