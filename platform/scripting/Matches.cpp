/*
 * Tests objects and numbers against designer settings and renders the same settings as short text.
 * Values given by a source are read at each check, so one setting can answer differently from run
 * to run. The return after each switch covers a mode outside the enum: no match, or a fallback
 * text.
 */
#include "platform/scripting/Matches.h"

#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

bool ObjectMatch::Match(const SceneObject* candidate, const ScriptArgs& args) const
{
    switch (m_Mode)
    {
    // This mode passes a null candidate too; the other two reject it.
    case ObjectMatchMode::Any:
        return true;
    case ObjectMatchMode::Object:
        // Without the null test, a null candidate would match a source that gives no object.
        return candidate != nullptr && candidate == m_Object.Get(args);
    case ObjectMatchMode::Tag:
        return candidate != nullptr && candidate->GetTag() == m_Tag;
    }
    return false;
}

std::string ObjectMatch::ToString() const
{
    switch (m_Mode)
    {
    case ObjectMatchMode::Any:
        return "(any)";
    case ObjectMatchMode::Object:
        return m_Object.ToString();
    case ObjectMatchMode::Tag:
        return "tag " + m_Tag;
    }
    return {};
}

std::string_view ComparisonSymbol(Comparison c)
{
    switch (c)
    {
    case Comparison::Equal:
        return "=";
    case Comparison::Different:
        return "!=";
    case Comparison::Less:
        return "<";
    case Comparison::LessOrEqual:
        return "<=";
    case Comparison::Greater:
        return ">";
    case Comparison::GreaterOrEqual:
        return ">=";
    }
    return "?";
}

NumberComparison::NumberComparison() : m_CompareTo(ConstantNumber(0.0)) {}
NumberComparison::NumberComparison(Comparison comparison, double value) : m_Comparison(comparison), m_CompareTo(ConstantNumber(value)) {}

// The tested value stands on the left: with Less and 5, 3 passes and 5 does not. If either side is
// NaN, only Different passes.
bool NumberComparison::Match(double value, const ScriptArgs& args) const
{
    const double other = m_CompareTo.Get(args);
    switch (m_Comparison)
    {
    case Comparison::Equal:
        // Compared exactly, with no tolerance: a computed 0.1 + 0.2 does not equal 0.3.
        return value == other;
    case Comparison::Different:
        return value != other;
    case Comparison::Less:
        return value < other;
    case Comparison::LessOrEqual:
        return value <= other;
    case Comparison::Greater:
        return value > other;
    case Comparison::GreaterOrEqual:
        return value >= other;
    }
    return false;
}

std::string NumberComparison::ToString() const
{
    return std::string(ComparisonSymbol(m_Comparison)) + " " + m_CompareTo.ToString();
}

} // namespace vigil
