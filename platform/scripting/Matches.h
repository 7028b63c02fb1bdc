/*
 * Lets settings decide whether a text, an object or a number qualifies. Each record exposes its
 * fields through Describe, answers through Match and shows itself through ToString. Object and
 * number matches need ScriptArgs because they can read a source during the check; a text match
 * uses stored data alone.
 */
#pragma once
// Comparison and filter records used by conditions and events.
#include "platform/scripting/ValueSource.h"

#include <string>
#include <string_view>

namespace vigil
{

// Any text, or one exact text.
struct TextMatch
{
    // Off by default, so a default TextMatch accepts only empty text, while a default ObjectMatch
    // accepts everything.
    bool m_Any = false;
    std::string m_Text;

    TextMatch() = default;
    // Not explicit, so a std::string can be passed where a TextMatch is expected.
    TextMatch(std::string text) : m_Text(std::move(text)) {}
    static TextMatch Any()
    {
        TextMatch m;
        m.m_Any = true;
        return m;
    }
    void Describe(FieldVisitor& v)
    {
        v("m_Any", m_Any);
        v("m_Text", m_Text);
    }
    bool Match(std::string_view text) const { return m_Any || text == m_Text; }
    std::string ToString() const { return m_Any ? std::string("(any)") : m_Text; }
};

enum class ObjectMatchMode
{
    Any,
    Object, // the object a source gives
    Tag,    // any object with this tag
};

struct ObjectMatch
{
    // Picks which of the two fields below is read; the other keeps its setting but has no effect.
    ObjectMatchMode m_Mode = ObjectMatchMode::Any;
    ObjectSource m_Object;
    std::string m_Tag;

    void Describe(FieldVisitor& v)
    {
        v("m_Mode", m_Mode);
        v("m_Object", m_Object);
        v("m_Tag", m_Tag);
    }
    bool Match(const SceneObject* candidate, const ScriptArgs& args) const;
    std::string ToString() const;
};

enum class Comparison
{
    Equal,
    Different,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
};

std::string_view ComparisonSymbol(Comparison c);

struct NumberComparison
{
    Comparison m_Comparison = Comparison::Equal;
    NumberSource m_CompareTo;

    NumberComparison();
    NumberComparison(Comparison comparison, double value);
    void Describe(FieldVisitor& v)
    {
        v("m_Comparison", m_Comparison);
        v("m_CompareTo", m_CompareTo);
    }
    bool Match(double value, const ScriptArgs& args) const;
    // "< 5"
    std::string ToString() const;
};

} // namespace vigil
