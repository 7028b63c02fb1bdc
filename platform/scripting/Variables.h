#pragma once
// Named variables and list variables, local to a scene object (components) or global (a runtime
// service). Names keep the order in which they were first set, so anything that walks them is
// deterministic.
#include "platform/math/Quat.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace vigil
{

class Runtime;

using VariableValue = std::variant<std::monostate, double, bool, std::string, Vec3, Quat, Rgba, Ref<SceneObject>>;

// Readings of a value as the kind a source asks for; anything else reads as the neutral value.
double VariableAsNumber(const VariableValue& v);
// The number truncated toward zero and held to the 32-bit range; NaN reads as 0.
int VariableAsInteger(const VariableValue& v);
bool VariableAsBool(const VariableValue& v);
std::string VariableAsText(const VariableValue& v);
Vec3 VariableAsPosition(const VariableValue& v);
SceneObject* VariableAsObject(const VariableValue& v);
bool VariableEquals(const VariableValue& a, const VariableValue& b);

class VariableSet
{
public:
    VariableSet() = default;
    // A copy takes the values, not who reports their changes.
    VariableSet(const VariableSet& other) : m_Names(other.m_Names), m_Index(other.m_Index) {}
    VariableSet& operator=(const VariableSet& other)
    {
        m_Names = other.m_Names;
        m_Index = other.m_Index;
        return *this;
    }

    bool Has(const std::string& name) const { return m_Index.contains(name); }
    // The neutral (empty) value when the name is unknown.
    const VariableValue& Get(const std::string& name) const;
    void Set(const std::string& name, VariableValue value);
    bool Remove(const std::string& name);
    const std::vector<std::string>& Names() const { return m_Names; }
    std::size_t Size() const { return m_Names.size(); }

    // Raised after a value was stored, with the variable's name.
    Event<const std::string&> EventChange;

    // Reports each store that changes a value to the runtime's trace, as a change of `owner`'s
    // variable (or of a global one, without an owner).
    void TraceChanges(Runtime* runtime, const SceneObject* owner)
    {
        m_TraceRuntime = runtime;
        m_TraceOwner = owner;
    }

private:
    Runtime* m_TraceRuntime = nullptr;
    const SceneObject* m_TraceOwner = nullptr;
    std::vector<std::string> m_Names;
    std::unordered_map<std::string, VariableValue> m_Index;
};

class VariableList
{
public:
    VariableList() = default;
    // A copy takes the items, not who reports their changes.
    VariableList(const VariableList& other) : m_Items(other.m_Items) {}
    VariableList& operator=(const VariableList& other)
    {
        m_Items = other.m_Items;
        return *this;
    }

    std::size_t Size() const { return m_Items.size(); }
    const VariableValue& Get(std::size_t index) const;
    void Set(std::size_t index, VariableValue value);
    void Push(VariableValue value);
    void Insert(std::size_t index, VariableValue value);
    bool RemoveAt(std::size_t index);
    void Clear();
    // Index of the first equal item, or -1.
    long long IndexOf(const VariableValue& value) const;
    const std::vector<VariableValue>& Items() const { return m_Items; }
    // Puts `items` in place of every item, with one change notification.
    void Replace(std::vector<VariableValue> items);
    void NotifyChanged();

    Event<> EventChange;

    // Reports each change to the runtime's trace (EventListChange, with the items as text), as a
    // change of `owner`'s list or, without an owner, of the global list `name`.
    void TraceChanges(Runtime* runtime, const SceneObject* owner, std::string name = {})
    {
        m_TraceRuntime = runtime;
        m_TraceOwner = owner;
        m_TraceName = std::move(name);
    }

private:
    Runtime* m_TraceRuntime = nullptr;
    const SceneObject* m_TraceOwner = nullptr;
    std::string m_TraceName;
    std::vector<VariableValue> m_Items;
};

// The items of a list as one text for traces and tools: "[Coin, 2, true, (0, 1, 0)]".
std::string ListItemsText(const std::vector<VariableValue>& items);

// Named variables of one scene object.
class LocalNameVariables : public Component
{
public:
    bool Ticks() const override { return false; }
    VariableSet m_Variables;
    void Describe(FieldVisitor& v) override { v("m_Variables", m_Variables); }

protected:
    void OnCreate() override;
};

// One list variable of one scene object.
class LocalListVariables : public Component
{
public:
    VariableList m_List;
    void Describe(FieldVisitor& v) override { v("m_List", m_List); }

protected:
    void OnCreate() override;
};

// The global variables of a runtime: named values and named lists.
class GlobalVariables
{
public:
    GlobalVariables() = default;
    explicit GlobalVariables(Runtime& runtime) : m_Runtime(&runtime) { m_Names.TraceChanges(&runtime, nullptr); }

    VariableSet& Names() { return m_Names; }
    // The list of that name, created empty on first use.
    VariableList& List(const std::string& name);
    const VariableList* FindList(const std::string& name) const;
    const std::vector<std::string>& ListNames() const { return m_ListOrder; }

private:
    Runtime* m_Runtime = nullptr; // traces the lists' changes when set
    VariableSet m_Names;
    std::unordered_map<std::string, VariableList> m_Lists; // nodes: a list stays where it is
    std::vector<std::string> m_ListOrder;
};

} // namespace vigil
