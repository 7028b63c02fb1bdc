/*
 * Turns a list setting into the actual list at the moment of use. Reading goes through Resolve,
 * which creates nothing and may give null; writing goes through FindOrMake, which first makes a
 * missing global list or local component. The list is looked up again on every call, so a source
 * that gives another object later leads to that object's list.
 */
#include "platform/scripting/ListVariableRef.h"

#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

ListVariableRef::ListVariableRef() : m_Object(SelfSource()) {}

ListVariableRef ListVariableRef::Global(std::string name)
{
    ListVariableRef ref;
    ref.m_Scope = ListScope::Global;
    ref.m_Name = std::move(name);
    return ref;
}

// m_Name stays empty here, since lookups in the Local scope never read it.
ListVariableRef ListVariableRef::Local(ObjectSource object)
{
    ListVariableRef ref;
    ref.m_Scope = ListScope::Local;
    ref.m_Object = std::move(object);
    return ref;
}

const VariableList* ListVariableRef::Resolve(const ScriptArgs& args) const
{
    if (m_Scope == ListScope::Global)
    {
        const GlobalVariables* globals = GlobalsOf(args);
        return globals != nullptr ? globals->FindList(m_Name) : nullptr;
    }
    const SceneObject* object = m_Object.Get(args);
    const auto* local = object != nullptr ? object->GetComponent<LocalListVariables>() : nullptr;
    return local != nullptr ? &local->m_List : nullptr;
}

VariableList* ListVariableRef::FindOrMake(const ScriptArgs& args) const
{
    if (m_Scope == ListScope::Global)
    {
        GlobalVariables* globals = GlobalsOf(args);
        return globals != nullptr ? &globals->List(m_Name) : nullptr;
    }
    SceneObject* object = m_Object.Get(args);
    if (object == nullptr)
        return nullptr;
    if (auto* local = object->GetComponent<LocalListVariables>())
        return &local->m_List;
    // The method is const for the setting only: the scene object gains a component here, even when
    // the items about to be stored are empty.
    return &object->AddComponent<LocalListVariables>().m_List;
}

const std::vector<VariableValue>& ListVariableRef::Items(const ScriptArgs& args) const
{
    // Static, so the returned reference stays valid after the call when there is no list.
    static const std::vector<VariableValue> NONE;
    const VariableList* list = Resolve(args);
    return list != nullptr ? list->Items() : NONE;
}

bool ListVariableRef::Replace(const ScriptArgs& args, std::vector<VariableValue> items) const
{
    VariableList* list = FindOrMake(args);
    if (list == nullptr)
        return false;
    list->Replace(std::move(items));
    return true;
}

std::string ListVariableRef::DisplayText() const
{
    if (m_Scope == ListScope::Global)
        return "Global." + (m_Name.empty() ? std::string("(none)") : m_Name);
    return "List of " + m_Object.ToString();
}

} // namespace vigil
