// Scene callbacks as a level file wires them: an array of the operations to call, checked against
// the registry's operations the way the timeline's "call" is.
#include "platform/level/ReadContext.h"
#include "platform/level/TypeRegistry.h"

#include <algorithm>
#include <utility>

namespace vigil
{

namespace
{

// Serves both as the list of permitted keys and as the candidates for a spelling suggestion. Only
// "args" may be left out; ReadListener asks for the other three by name.
const std::vector<std::string> LISTENER_KEYS = {"object", "component", "operation", "args"};

std::string ArgList(const std::vector<OperationArg>& kinds)
{
    std::string text;
    for (OperationArg kind : kinds)
        text += (text.empty() ? "" : ", ") + std::string(OperationArgName(kind));
    return text;
}

// Resolves the names in steps that build on one another: the component type, then an operation of
// that type, then the component on the object itself. `values` holds the argument kinds the event
// carries. After a failure `out` may be partly filled, so it is of use only when this returns
// true.
bool ReadListener(ReadContext& context, const std::vector<OperationArg>& values, TypeRegistry::WiredOperation& out)
{
    const LevelJson& json = context.Value();
    if (!json.is_object())
        return context.Expected("an object with \"object\", \"component\" and \"operation\"");
    // Unknown keys are looked for before missing ones, so "operaton" is reported as a misspelling,
    // not as a missing "operation".
    for (auto it = json.begin(); it != json.end(); ++it)
        if (std::find(LISTENER_KEYS.begin(), LISTENER_KEYS.end(), it.key()) == LISTENER_KEYS.end())
            return context.FailAt(it.key(), UnknownNameMessage("key of a listener", it.key(), LISTENER_KEYS, "known keys"));
    for (const char* key : {"object", "component", "operation"})
        if (!json.contains(key)) return context.Fail("missing \"" + std::string(key) + "\"");
    std::string componentName;
    std::string operationName;
    if (!context.ReadMember("object", out.object) || !context.ReadMember("component", componentName) ||
        !context.ReadMember("operation", operationName))
        return false;
    // A reference can be empty after a successful read, and the steps below dereference it.
    if (!out.object) return context.FailAt("object", "expected the name of an object, found null");
    const TypeRegistry& registry = context.Registry();
    const TypeRegistry::ComponentType* type = registry.FindComponent(componentName);
    if (type == nullptr)
    {
        // Only component types with at least one operation are offered, since another would just
        // fail at the next step.
        std::vector<std::string> names;
        for (const auto& c : registry.Components())
            if (!registry.OperationNames(c.type).empty()) names.push_back(c.name);
        return context.FailAt("component", UnknownNameMessage("component type", componentName, names,
                                                              "types with operations"));
    }
    const TypeRegistry::OperationType* operation = registry.FindOperation(type->type, operationName);
    if (operation == nullptr)
        return context.FailAt("operation", UnknownNameMessage("operation of " + componentName, operationName,
                                                              registry.OperationNames(type->type), "known"));
    if (operation->find(*out.object.Get()) == nullptr)
        return context.FailAt("object", "\"" + out.object->GetName() + "\" has no " + componentName);
    const std::string called = componentName + "." + operationName;
    const std::vector<OperationArg>& kinds = operation->args;
    // Leaving out "args" is not the same as giving []. For an event that carries one number, an
    // operation taking one number receives it when "args" is missing, but [] fails with "takes 1
    // argument, given 0". The kinds must match in count and order.
    if (!json.contains("args"))
    {
        // Without arguments of its own, an operation that takes what the event carries receives it.
        out.takesValues = !kinds.empty() && kinds == values;
        if (!kinds.empty() && !out.takesValues)
            return context.Fail(called + " takes " + ArgList(kinds) + "; give them in \"args\"");
    }
    else
    {
        if (!context.ReadMember("args", out.args)) return false;
        if (out.args.size() != kinds.size())
            return context.FailAt("args", called + " takes " + std::to_string(kinds.size()) + " argument" +
                                              (kinds.size() == 1 ? "" : "s") + ", given " + std::to_string(out.args.size()));
        for (std::size_t i = 0; i < out.args.size(); ++i)
            if (!IsOperationArg(out.args[i], kinds[i]))
            {
                // FailAt adds a single step, so "args" is pushed by hand to get a pointer ending
                // in /args/1 for the second argument. The pop restores the path that all contexts
                // of this reading share. `failed` holds false, as FailAt returns.
                context.State().path.push_back("args");
                const bool failed = context.FailAt(std::to_string(i), std::string("expected ") + OperationArgName(kinds[i]) + " for " + called);
                context.State().path.pop_back();
                return failed;
            }
    }
    out.component = componentName;
    out.operation = *operation;
    return true;
}

} // namespace

// The lambda outlives this call, so it owns its copy of `values`.
void TypeRegistry::AddCallbackReader(FieldType type, std::vector<OperationArg> values,
                                     void (*assign)(void* field, std::vector<WiredOperation> wired))
{
    Reader(type,
           [values = std::move(values), assign](ReadContext& context, void* field)
           {
               const LevelJson& json = context.Value();
               if (json.is_null())
               {
                   assign(field, {});
                   return true;
               }
               if (!json.is_array())
                   return context.Expected("an array of operations to call, [{\"object\": ..., \"component\": ..., "
                                           "\"operation\": ...}]");
               // The whole list is read before `assign` runs, so a bad listener leaves the field
               // as it was.
               std::vector<WiredOperation> wired(json.size());
               for (std::size_t i = 0; i < json.size(); ++i)
               {
                   // Popped before the result is looked at, so the path is balanced on failure
                   // too.
                   context.State().path.push_back(std::to_string(i));
                   ReadContext element(context.State(), json[i]);
                   const bool read = ReadListener(element, values, wired[i]);
                   context.State().path.pop_back();
                   if (!read) return false;
               }
               assign(field, std::move(wired));
               return true;
           });
}

} // namespace vigil
