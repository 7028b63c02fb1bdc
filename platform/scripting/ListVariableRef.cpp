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

ListVariableRef ListVariableRef::Local(ObjectSource object)
{
    ListVariableRef ref;
    ref.m_Scope = ListScope::Local;
    ref.m_Object = std::move(object);
    return ref;
}

VariableList* ListVariableRef::Find(const ScriptArgs& args, bool create) const
{
    if (m_Scope == ListScope::Global)
    {
        GlobalVariables* globals = GlobalsOf(args);
        if (globals == nullptr)
            return nullptr;
        if (create)
            return &globals->List(m_Name);
        return const_cast<VariableList*>(globals->FindList(m_Name));
    }
    SceneObject* object = m_Object.Get(args);
    if (object == nullptr)
        return nullptr;
    if (auto* local = object->GetComponent<LocalListVariables>())
        return &local->m_List;
    return create ? &object->AddComponent<LocalListVariables>().m_List : nullptr;
}

const VariableList* ListVariableRef::Resolve(const ScriptArgs& args) const { return Find(args, false); }

const std::vector<VariableValue>& ListVariableRef::Items(const ScriptArgs& args) const
{
    static const std::vector<VariableValue> NONE;
    const VariableList* list = Resolve(args);
    return list != nullptr ? list->Items() : NONE;
}

bool ListVariableRef::Replace(const ScriptArgs& args, std::vector<VariableValue> items) const
{
    VariableList* list = Find(args, true);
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
