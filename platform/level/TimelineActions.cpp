/*
 * Reads the timed actions of a level file and carries them out during play. Each action name is
 * registered with its member names and a reader, and the reader checks its entry against the
 * level's objects and the type registry before it builds the action object, so a bad entry fails
 * the load instead of play. When the entry is due, Run receives its time, writes the trace event
 * first and then acts, so that whatever the action sets off is recorded after it. Actions with a
 * target keep a reference plus a copy of the object's name; a target that has gone by then is
 * traced by that name and skipped.
 */
#include "platform/level/TimelineActions.h"

#include "platform/level/LevelSections.h"
#include "platform/level/ReadContext.h"
#include "platform/level/Timeline.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/runtime/WallClock.h"
#include "platform/scripting/InteractionSpot.h"
#include "platform/scripting/Variables.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace vigil
{

// Names stay unique: adding a name again drops the earlier action and puts the new one at the end.
// A pointer that Find gave to the dropped action is dead afterwards.
void TimelineActions::Add(std::string name, std::vector<std::string> fields, TimelineReadFn read)
{
    // Must come before the push, which moves the text out of `name`.
    std::erase_if(m_Actions, [&name](const ActionType& a) { return a.name == name; });
    m_Actions.push_back({std::move(name), std::move(fields), std::move(read)});
}

// Compares names exactly, case included. The pointer leads into m_Actions itself and is null for
// an unknown name.
const TimelineActions::ActionType* TimelineActions::Find(std::string_view name) const
{
    const auto found = std::find_if(m_Actions.begin(), m_Actions.end(), [name](const ActionType& a) { return a.name == name; });
    return found != m_Actions.end() ? &*found : nullptr;
}

// In order of registration, except that a replaced action counts from its latest Add.
std::vector<std::string> TimelineActions::Names() const
{
    std::vector<std::string> names;
    for (const ActionType& a : m_Actions)
        names.push_back(a.name);
    return names;
}

namespace
{

// A member the action cannot do without.
template <typename T> bool ReadRequired(ReadContext& context, std::string_view key, T& out)
{
    // Asked here and not left to ReadMember, so that the failure is placed at the entry and names
    // the absent key. A member that is there but null passes this test, which is why readers of
    // references check them for null as well.
    if (!context.Value().contains(key)) return context.Fail("missing \"" + std::string(key) + "\"");
    return context.ReadMember(key, out);
}

// A value as the file would write it: a point as [x, y, z], a text as it is.
std::string AsText(const VariableValue& value)
{
    // Tried one kind at a time, since get_if gives null for a kind the value does not hold; what
    // is left at the end goes to VariableAsText.
    if (const double* d = std::get_if<double>(&value)) return ShortestNumber(*d);
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const Vec3* p = std::get_if<Vec3>(&value))
        return "[" + ShortestNumber(p->x) + ", " + ShortestNumber(p->y) + ", " + ShortestNumber(p->z) + "]";
    return VariableAsText(value);
}

// Numbers and booleans keep their type in the trace; a point or a string is recorded as the text
// AsText makes of it.
TraceValue AsTrace(const VariableValue& value)
{
    if (const double* d = std::get_if<double>(&value)) return *d;
    if (const bool* b = std::get_if<bool>(&value)) return *b;
    return AsText(value);
}

// Epoch seconds are too long for a short number: whole ones are traced as integers.
TraceValue AsSeconds(double seconds)
{
    // 1700000000.0 is traced as the integer 1700000000, while 1700000000.5 stays a double. The
    // limit lies just below 2^53, up to which a double holds whole numbers exactly, and it keeps
    // the cast within the range of int64. Infinity fails the limit and NaN the first comparison,
    // so neither is cast.
    if (seconds == std::floor(seconds) && std::fabs(seconds) < 9e15) return static_cast<std::int64_t>(seconds);
    return seconds;
}

// Has no target object, so its event is traced with a null one. The reader has already checked the
// seconds with WallClock::CanHold.
class SetWallClock final : public TimelineAction
{
public:
    explicit SetWallClock(double seconds) : m_Seconds(seconds) {}
    void Run(Runtime& runtime, double t) override
    {
        TraceTimeline(runtime, nullptr, TraceActions::SetWallClock, t,
                      {{TraceActions::SetWallClock.seconds, AsSeconds(m_Seconds)}});
        // False means the clock did not take the time. That ends in a warning and play goes on;
        // the trace already holds the time asked for.
        if (runtime.Service<WallClock>().Set(m_Seconds)) return;
        // Room enough: the fixed text is under 100 characters and %g adds at most 13, as in
        // -1.23457e-100.
        char line[160];
        std::snprintf(line, sizeof line,
                      "timeline at %g s: setWallClock is for the simulated wall clock; the real clock is left as it is", t);
        runtime.GetLog().Warning(line);
    }

private:
    double m_Seconds;
};

// Sets a global variable, or one of an object's local variables when the entry named an object.
class SetVariable final : public TimelineAction
{
public:
    SetVariable(std::string name, VariableValue value, Ref<LocalNameVariables> local, std::string objectName)
        : m_Name(std::move(name)), m_Value(std::move(value)), m_Local(local), m_ObjectName(std::move(objectName))
    {
    }
    void Run(Runtime& runtime, double t) override
    {
        // The name decides, not the reference: a null reference could also mean that the object
        // has been destroyed, and such an entry must not write to a global of the same name
        // instead.
        if (m_ObjectName.empty())
        {
            TraceTimeline(runtime, nullptr, TraceActions::SetVariable, t,
                          {{TraceActions::SetVariable.name, m_Name},
                           {TraceActions::SetVariable.value, AsTrace(m_Value)}});
            runtime.Service<GlobalVariables>().Names().Set(m_Name, m_Value);
            return;
        }
        // Gone since the level loaded: nothing to set, as with any missing reference.
        LocalNameVariables* local = m_Local.Get();
        if (local == nullptr)
        {
            TraceTimeline(runtime, nullptr, TraceActions::SetVariable, t,
                          {{TraceActions::SetVariable.gone, m_ObjectName},
                           {TraceActions::SetVariable.name, m_Name},
                           {TraceActions::SetVariable.value, AsTrace(m_Value)}});
            return;
        }
        TraceTimeline(
            runtime, &local->GetObject(), TraceActions::SetVariable, t,
            {{TraceActions::SetVariable.name, m_Name}, {TraceActions::SetVariable.value, AsTrace(m_Value)}});
        local->m_Variables.Set(m_Name, m_Value);
    }

private:
    std::string m_Name;
    VariableValue m_Value;
    Ref<LocalNameVariables> m_Local;
    std::string m_ObjectName; // empty for a global
};

// Refers to the object and looks its component up again at each run, so a component removed since
// the load is noticed just like a destroyed object. Run checks the arguments no further: ReadCall
// has matched their number and kinds to the operation.
class CallOperation final : public TimelineAction
{
public:
    // `object` must not be null, as its name is read here; ReadCall refuses null before it gets
    // this far.
    CallOperation(Ref<SceneObject> object, std::string component, const TypeRegistry::OperationType& operation,
                  std::vector<VariableValue> args)
        : m_Object(object), m_ObjectName(object->GetName()), m_Component(std::move(component)),
          m_Operation(operation), m_Args(std::move(args))
    {
    }
    void Run(Runtime& runtime, double t) override
    {
        // The arguments as one text for the trace, so 0.5 and true become "0.5, true". Built
        // before the lookup because both outcomes record it.
        std::string args;
        for (const VariableValue& a : m_Args)
            args += (args.empty() ? "" : ", ") + AsText(a);
        SceneObject* object = m_Object.Get();
        Component* component = object != nullptr ? m_Operation.find(*object) : nullptr;
        // Covers both cases, the object gone and the component no longer on it; the trace gives
        // the object's name for either.
        if (component == nullptr)
        {
            TraceTimeline(runtime, nullptr, TraceActions::Call, t,
                          {{TraceActions::Call.gone, m_ObjectName},
                           {TraceActions::Call.component, m_Component},
                           {TraceActions::Call.operation, m_Operation.name},
                           {TraceActions::Call.args, args}});
            return;
        }
        TraceTimeline(runtime, object, TraceActions::Call, t,
                      {{TraceActions::Call.component, m_Component},
                       {TraceActions::Call.operation, m_Operation.name},
                       {TraceActions::Call.args, args}});
        // Gets the component that this same operation's `find` returned, so the two functions
        // agree on its type.
        m_Operation.run(*component, m_Args);
    }

private:
    Ref<SceneObject> m_Object;
    std::string m_ObjectName;
    std::string m_Component;
    // A copy: operations registered later may move the registry's own.
    TypeRegistry::OperationType m_Operation;
    std::vector<VariableValue> m_Args;
};

// 1 gives "1 argument"; 0 and 2 give "0 arguments" and "2 arguments".
std::string Plural(std::size_t n, const char* one)
{
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// The checks build on one another: the component name gives the type, the type gives the
// operation, and the operation's `find` tells whether the object has such a component. The first
// that fails ends the reading with `action` untouched.
bool ReadCall(ReadContext& context, std::unique_ptr<TimelineAction>& action)
{
    Ref<SceneObject> object;
    std::string componentName;
    std::string operationName;
    if (!ReadRequired(context, "object", object) || !ReadRequired(context, "component", componentName) ||
        !ReadRequired(context, "operation", operationName))
        return false;
    // Has to come before the object is dereferenced further down.
    if (!object) return context.FailAt("object", "expected the name of an object, found null");
    const TypeRegistry& registry = context.Registry();
    const TypeRegistry::ComponentType* type = registry.FindComponent(componentName);
    if (type == nullptr)
    {
        // Offers just the types that have operations, since a suggestion of any other would fail
        // at the next check.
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
    // The same lookup that CallOperation::Run makes later, done now so that a wrong object is
    // reported with its place in the file.
    if (operation->find(*object.Get()) == nullptr)
        return context.FailAt("object", "\"" + object->GetName() + "\" has no " + componentName);
    std::vector<VariableValue> args;
    // May be left out, which means an empty list and suits an operation without arguments.
    if (context.Value().contains("args") && !context.ReadMember("args", args)) return false;
    const std::vector<OperationArg>& kinds = operation->args;
    // The count must match exactly. An operation of two arguments given three fails with "takes 2
    // arguments, given 3". The loop below relies on this when it indexes `kinds` with the
    // positions of `args`.
    if (args.size() != kinds.size())
        return context.FailAt("args", componentName + "." + operationName + " takes " +
                                          Plural(kinds.size(), "argument") + ", given " + std::to_string(args.size()));
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!IsOperationArg(args[i], kinds[i]))
        {
            // FailAt adds a single key, but the value lies two steps down, so "args" is pushed by
            // hand: a wrong second argument is then reported at .../args/1.
            context.State().path.push_back("args");
            // Holds what FailAt returns, which is false, and so serves as this reader's own
            // result.
            const bool failed = context.FailAt(std::to_string(i), std::string("expected ") + OperationArgName(kinds[i]) + " for " +
                                                                      componentName + "." + operationName);
            // Popped after FailAt, which needs the longer path for its message; the path must
            // leave here as it came.
            context.State().path.pop_back();
            return failed;
        }
    action = std::make_unique<CallOperation>(object, componentName, *operation, std::move(args));
    return true;
}

// A press of the player's: "click" clicks an object's first Button, "setToggle" flips its first Toggle.
class ClickButton final : public TimelineAction
{
public:
    // Reads the name through the reference, so `button` must not be null; ReadTarget sees to that.
    // The copy is needed because a destroyed object can no longer be asked for its name.
    explicit ClickButton(Ref<Button> button) : m_Button(button), m_ObjectName(button->GetObject().GetName()) {}
    void Run(Runtime& runtime, double t) override
    {
        Button* button = m_Button.Get();
        if (button == nullptr)
        {
            TraceTimeline(runtime, nullptr, TraceActions::Click, t,
                          {{TraceActions::Click.gone, m_ObjectName}});
            return;
        }
        TraceTimeline(runtime, &button->GetObject(), TraceActions::Click, t, {});
        button->Click();
    }

private:
    Ref<Button> m_Button;
    std::string m_ObjectName;
};

// Carries the wanted state, which is traced even when the toggle has gone.
class SetToggle final : public TimelineAction
{
public:
    SetToggle(Ref<Toggle> toggle, bool on) : m_Toggle(toggle), m_ObjectName(toggle->GetObject().GetName()), m_On(on) {}
    void Run(Runtime& runtime, double t) override
    {
        Toggle* toggle = m_Toggle.Get();
        if (toggle == nullptr)
        {
            TraceTimeline(runtime, nullptr, TraceActions::SetToggle, t,
                          {{TraceActions::SetToggle.gone, m_ObjectName}, {TraceActions::SetToggle.on, m_On}});
            return;
        }
        TraceTimeline(runtime, &toggle->GetObject(), TraceActions::SetToggle, t,
                      {{TraceActions::SetToggle.on, m_On}});
        // Asks for a given state and does not invert the present one, so two entries with `on`
        // true both ask for on.
        toggle->SetIsOn(m_On);
    }

private:
    Ref<Toggle> m_Toggle;
    std::string m_ObjectName;
    bool m_On;
};

// Switches an object's interaction spot on or off, with the same handling of a missing target as
// ClickButton and SetToggle.
class SetSpot final : public TimelineAction
{
public:
    SetSpot(Ref<InteractionSpot> spot, bool active) : m_Spot(spot), m_ObjectName(spot->GetObject().GetName()), m_Active(active) {}
    void Run(Runtime& runtime, double t) override
    {
        InteractionSpot* spot = m_Spot.Get();
        if (spot == nullptr)
        {
            TraceTimeline(
                runtime, nullptr, TraceActions::SetSpot, t,
                {{TraceActions::SetSpot.gone, m_ObjectName}, {TraceActions::SetSpot.active, m_Active}});
            return;
        }
        TraceTimeline(runtime, &spot->GetObject(), TraceActions::SetSpot, t,
                      {{TraceActions::SetSpot.active, m_Active}});
        spot->SetSpotActive(m_Active);
    }

private:
    Ref<InteractionSpot> m_Spot;
    std::string m_ObjectName;
    bool m_Active;
};

// The object's first component of kind T; the reader of Ref<T> names an object without one.
template <typename T> bool ReadTarget(ReadContext& context, const char* kind, Ref<T>& out)
{
    // The type of `out` picks the component that is looked for; `kind` is used for the message
    // alone and has to be kept in step with T by the caller.
    if (!ReadRequired(context, "object", out)) return false;
    if (!out) return context.FailAt("object", std::string("expected the name of an object with a ") + kind + ", found null");
    return true;
}

} // namespace

// The list beside each name holds the members its reader looks at, so a member added to a reader
// belongs in the list too. Registering another action later under one of these names replaces it.
void RegisterPlatformTimelineActions(TypeRegistry& registry)
{
    // The field type in which ReadCall reads "args".
    registry.Vector<VariableValue>();
    TimelineActions& actions = registry.Timeline();
    actions.Add("setWallClock", {"seconds"},
                [](ReadContext& context, std::unique_ptr<TimelineAction>& action)
                {
                    double seconds = 0.0;
                    if (!ReadRequired(context, "seconds", seconds)) return false;
                    // Refused while the file is read, where the failure can still point at the
                    // member.
                    if (!WallClock::CanHold(seconds)) return context.FailAt("seconds", OutOfClockRange(seconds));
                    action = std::make_unique<SetWallClock>(seconds);
                    return true;
                });
    actions.Add("setVariable", {"name", "value", "object"},
                [](ReadContext& context, std::unique_ptr<TimelineAction>& action)
                {
                    std::string name;
                    VariableValue value;
                    if (!ReadRequired(context, "name", name) || !ReadRequired(context, "value", value)) return false;
                    if (name.empty()) return context.FailAt("name", "a variable's name may not be empty");
                    Ref<LocalNameVariables> local;
                    std::string objectName;
                    // Without the member, `local` stays null and `objectName` empty, which
                    // SetVariable takes as a global. A member that is present but null is an error
                    // and does not fall back to the global.
                    if (context.Value().contains("object"))
                    {
                        if (!context.ReadMember("object", local)) return false;
                        if (!local)
                            return context.FailAt("object", "expected the name of an object with a "
                                                            "LocalNameVariables, found null");
                        // Taken while the object is sure to exist; SetVariable later uses it to
                        // choose the local variables and to name an object that has gone.
                        objectName = local->GetObject().GetName();
                    }
                    action = std::make_unique<SetVariable>(std::move(name), std::move(value), local, std::move(objectName));
                    return true;
                });
    actions.Add("call", {"object", "component", "operation", "args"}, ReadCall);
    actions.Add("click", {"object"},
                [](ReadContext& context, std::unique_ptr<TimelineAction>& action)
                {
                    Ref<Button> button;
                    if (!ReadTarget(context, "Button", button)) return false;
                    action = std::make_unique<ClickButton>(button);
                    return true;
                });
    actions.Add("setToggle", {"object", "on"},
                [](ReadContext& context, std::unique_ptr<TimelineAction>& action)
                {
                    Ref<Toggle> toggle;
                    bool on = false;
                    // The target is read first, so an entry wrong in both members is reported for
                    // its object.
                    if (!ReadTarget(context, "Toggle", toggle) || !ReadRequired(context, "on", on)) return false;
                    action = std::make_unique<SetToggle>(toggle, on);
                    return true;
                });
    actions.Add("setSpot", {"object", "active"},
                [](ReadContext& context, std::unique_ptr<TimelineAction>& action)
                {
                    Ref<InteractionSpot> spot;
                    bool active = false;
                    if (!ReadTarget(context, "InteractionSpot", spot) || !ReadRequired(context, "active", active)) return false;
                    action = std::make_unique<SetSpot>(spot, active);
                    return true;
                });
}

} // namespace vigil
