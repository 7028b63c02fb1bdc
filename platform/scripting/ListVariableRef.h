#pragma once
// A setting that names a list variable: a global list by name, or the LocalListVariables of an
// object given by a source. Nodes that read or fill a list hold one.
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"
#include "platform/scripting/Variables.h"

#include <string>
#include <vector>

namespace vigil
{

enum class ListScope
{
    Global, // GlobalVariables::List(m_Name)
    Local,  // the LocalListVariables of m_Object
};

struct ListVariableRef
{
    ListScope m_Scope = ListScope::Global;
    std::string m_Name;   // the global list's name
    ObjectSource m_Object; // the object carrying the local list; self unless chosen

    ListVariableRef();
    static ListVariableRef Global(std::string name);
    static ListVariableRef Local(ObjectSource object);

    // The list, or null: a global list not made yet, no object, or an object without a list.
    const VariableList* Resolve(const ScriptArgs& args) const;
    // The list's items; none when Resolve finds no list.
    const std::vector<VariableValue>& Items(const ScriptArgs& args) const;
    // Puts `items` in place of the list's items, with one change notification. The list is made when
    // missing (a global list, or a LocalListVariables added to the object), as a stored variable is;
    // false, storing nothing, when there is no object or no runtime to hold it.
    bool Replace(const ScriptArgs& args, std::vector<VariableValue> items) const;
    // "Global.loot", or "List of Chest" for an object's list.
    std::string DisplayText() const;

private:
    VariableList* FindOrMake(const ScriptArgs& args) const;
};

} // namespace vigil
