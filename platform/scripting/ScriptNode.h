#pragma once
// What every scripting node and value kind shows a designer: a fixed type title, a category path for
// the picker ("Perception/Awareness/Increase Awareness") and a description. Settings come from Describe.
#include "platform/scene/Fields.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vigil
{

// The help shown for one setting in the picker: the setting's display name and what it does.
struct ParameterHelp
{
    std::string_view name;
    std::string_view text;
};

// The display texts alone, for a piece the designer picks that is not a node: a trigger component
// that is its own event (a tap on its object) declares them with the same macros.
class NodeTexts
{
public:
    virtual ~NodeTexts() = default;
    virtual std::string_view TypeTitle() const = 0;
    virtual std::string_view Category() const = 0;
    virtual std::string_view Description() const { return {}; }
    // What the picker shows besides: help per setting, an example of use, and search keywords.
    virtual std::span<const ParameterHelp> Parameters() const { return {}; }
    virtual std::string_view Example() const { return {}; }
    virtual std::span<const std::string_view> Keywords() const { return {}; }
};

class ScriptNode : public Describable, public NodeTexts
{
};

// The three fixed display texts of a node kind, declared in its class body.
#define VIGIL_NODE_INFO(TITLE, CATEGORY, DESCRIPTION)                                                      \
    std::string_view TypeTitle() const override { return TITLE; }                                            \
    std::string_view Category() const override { return CATEGORY; }                                          \
    std::string_view Description() const override { return DESCRIPTION; }

// The picker's help of a node kind, in its class body:
//   VIGIL_NODE_PARAMETERS({"Radius", "The radius of the noise emitted"}, {"Tag", "..."})
//   VIGIL_NODE_KEYWORDS("Sound", "Noise")
//   VIGIL_NODE_EXAMPLE("Use the Maximum Level if ...")
#define VIGIL_NODE_PARAMETERS(...)                                                                         \
    std::span<const ParameterHelp> Parameters() const override                                               \
    {                                                                                                        \
        static constexpr ParameterHelp PARAMETERS[] = {__VA_ARGS__};                                         \
        return PARAMETERS;                                                                                   \
    }
#define VIGIL_NODE_KEYWORDS(...)                                                                           \
    std::span<const std::string_view> Keywords() const override                                             \
    {                                                                                                        \
        static constexpr std::string_view KEYWORDS[] = {__VA_ARGS__};                                        \
        return KEYWORDS;                                                                                     \
    }
#define VIGIL_NODE_EXAMPLE(TEXT)                                                                           \
    std::string_view Example() const override { return TEXT; }

// Gives a node kind its copy (graphs are settings; copying a template copies them).
template <typename Derived, typename Base>
class Cloneable : public Base
{
public:
    using Base::Base;
    // The root's own smart-pointer type, so intermediate bases can use this too.
    using CloneResult = decltype(std::declval<const Base&>().Clone());
    CloneResult Clone() const override { return std::make_unique<Derived>(static_cast<const Derived&>(*this)); }
};

// Owns one polymorphic node and copies it deeply.
template <typename T>
class NodeBox
{
public:
    NodeBox() = default;
    NodeBox(std::unique_ptr<T> node) : m_Node(std::move(node)) {}
    NodeBox(const NodeBox& o) : m_Node(o.m_Node ? o.m_Node->Clone() : nullptr) {}
    NodeBox(NodeBox&&) noexcept = default;
    NodeBox& operator=(const NodeBox& o)
    {
        if (this != &o)
            m_Node = o.m_Node ? o.m_Node->Clone() : nullptr;
        return *this;
    }
    NodeBox& operator=(NodeBox&&) noexcept = default;

    T* Get() const { return m_Node.get(); }
    T* operator->() const { return m_Node.get(); }
    T& operator*() const { return *m_Node; }
    explicit operator bool() const { return static_cast<bool>(m_Node); }
    void Reset(std::unique_ptr<T> node = nullptr) { m_Node = std::move(node); }

private:
    std::unique_ptr<T> m_Node;
};

} // namespace vigil
