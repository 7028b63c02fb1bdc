/*
 * Implements the parts of the value sources that need the runtime, its services or other sources:
 * random draws, object lookups, resolving named variables and the texts that stand for a source.
 * What they need comes from the ScriptArgs, and a missing runtime or object leads to a fallback
 * value or null. Reads and writes of local variables share LocalVariableRef::Resolve, whose create
 * flag tells them apart. The factory functions near the end wrap a kind in a source, and the
 * constructors use them for their defaults.
 */
#include "platform/scripting/BuiltinSources.h"

#include "platform/physics/TriggerVolumes.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Actor.h"

#include <cmath>
#include <cstdio>

namespace vigil
{

std::string FormatNumber(double value)
{
    // These are named by hand because the spelling printf gives them varies between C libraries.
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    char buffer[64];
    // Below 1e15 a double holds every whole number exactly, so printing without decimals loses
    // nothing.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
    {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text = buffer;
    // The decimal point stops this loop, so zeros of the whole part survive: 10.0001 prints as
    // "10.000", is cut to "10." and then loses the point to become "10". In the same way 2.5 goes
    // from "2.500" to "2.5".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // A small negative such as -0.0001 rounds to "-0.000" and is stripped to "-0", so the sign is
    // dropped here.
    if (text == "-0")
        text = "0";
    return text;
}

double GetDecimalRandomRange::Get(const ScriptArgs& args) const
{
    Runtime* rt = args.GetRuntime();
    return rt != nullptr ? rt->GetRandom().Range(m_MinValue, m_MaxValue) : m_MinValue;
}

std::string GetDecimalRandomRange::DisplayText() const
{
    return "Random(" + FormatNumber(m_MinValue) + ", " + FormatNumber(m_MaxValue) + ")";
}

int GetIntegerRandomRange::Get(const ScriptArgs& args) const
{
    Runtime* rt = args.GetRuntime();
    if (rt == nullptr)
        return m_MinValue;
    // The bounds may be given in either order. With 5 and 2 the draw is made by Range(2, 6), where
    // the added one lets the upper bound 5 come up as well.
    const int lo = std::min(m_MinValue, m_MaxValue);
    const int hi = std::max(m_MinValue, m_MaxValue);
    return rt->GetRandom().Range(lo, hi + 1);
}

std::string GetIntegerRandomRange::DisplayText() const
{
    return "Random(" + std::to_string(m_MinValue) + ", " + std::to_string(m_MaxValue) + ")";
}

std::string GetColorConstant::DisplayText() const
{
    return "RGBA(" + FormatNumber(m_Value.r) + ", " + FormatNumber(m_Value.g) + ", " + FormatNumber(m_Value.b) +
           ", " + FormatNumber(m_Value.a) + ")";
}

SceneObject* GetSceneObjectPlayer::Get(const ScriptArgs& args) const
{
    return args.GetRuntime() != nullptr ? FindPlayer(*args.GetRuntime()) : nullptr;
}

SceneObject* GetSceneObjectMainCamera::Get(const ScriptArgs& args) const
{
    return args.GetRuntime() != nullptr ? FindMainCamera(*args.GetRuntime()) : nullptr;
}

SceneObject* GetSceneObjectLastTriggerEnter::Get(const ScriptArgs& args) const
{
    const SceneObject* self = args.GetSelf();
    if (self == nullptr || args.GetRuntime() == nullptr)
        return nullptr;
    // Find may give null, so a runtime without this service counts as nothing having entered.
    const TriggerVolumes* volumes = args.GetRuntime()->GetServices().Find<TriggerVolumes>();
    return volumes != nullptr ? volumes->LastEnter(*self) : nullptr;
}

namespace
{
std::string FormatVec3(Vec3 v)
{
    return "(" + FormatNumber(v.x) + ", " + FormatNumber(v.y) + ", " + FormatNumber(v.z) + ")";
}
} // namespace

std::string GetPositionConstant::DisplayText() const { return FormatVec3(m_Position); }
std::string GetRotationConstant::DisplayText() const { return FormatVec3(m_Euler); }

// These constructors set the starting sources: self where one object is needed, and self to target
// for a distance.
GetPositionSceneObject::GetPositionSceneObject() : m_Object(SelfSource()) {}
GetDecimalDistance::GetDecimalDistance() : m_From(PositionOf(SelfSource())), m_To(PositionOf(TargetSource())) {}
GetRotationSceneObject::GetRotationSceneObject() : m_Object(SelfSource()) {}
SetPositionSceneObject::SetPositionSceneObject() : m_Object(SelfSource()) {}

LocalVariableRef::LocalVariableRef() : m_Object(SelfSource()) {}

VariableSet* LocalVariableRef::Resolve(const ScriptArgs& args, bool create) const
{
    SceneObject* object = m_Object.Get(args);
    if (object == nullptr)
        return nullptr;
    if (auto* vars = object->GetComponent<LocalNameVariables>())
        return &vars->m_Variables;
    if (!create)
        return nullptr;
    // Only a write gets this far. The component is added on first use, so an object needs no
    // preparation before a variable is stored on it.
    return &object->AddComponent<LocalNameVariables>().m_Variables;
}

std::string LocalVariableRef::DisplayText() const
{
    return m_Object.ToString() + "." + (m_Name.empty() ? std::string("(none)") : m_Name);
}

std::string LocalVariableRef::WatchKey(const ScriptArgs& args) const
{
    // The instance id keeps equal names on different objects apart: for an object with id 12 the
    // key could be "Self.health#12", and with no object it ends in "#none".
    const SceneObject* object = m_Object.Get(args);
    return DisplayText() + "#" + (object != nullptr ? std::to_string(object->GetInstanceId()) : std::string("none"));
}

GlobalVariables* GlobalsOf(const ScriptArgs& args)
{
    return args.GetRuntime() != nullptr ? &args.GetRuntime()->Service<GlobalVariables>() : nullptr;
}

VariableValue ToVariable(double v) { return v; }
VariableValue ToVariable(bool v) { return v; }
VariableValue ToVariable(const std::string& v) { return v; }
VariableValue ToVariable(Vec3 v) { return v; }
// The pointer is wrapped in a Ref, so a variable holds the reference type and not a raw pointer.
VariableValue ToVariable(SceneObject* v) { return Ref<SceneObject>(v); }

ObjectSource SelfSource() { return ObjectSource::Make<GetSceneObjectSelf>(); }
ObjectSource TargetSource() { return ObjectSource::Make<GetSceneObjectTarget>(); }
ObjectSource PlayerSource() { return ObjectSource::Make<GetSceneObjectPlayer>(); }
ObjectSource ObjectReference(SceneObject* object) { return ObjectSource::Make<GetSceneObjectInstance>(object); }
NumberSource ConstantNumber(double value) { return NumberSource::Make<GetDecimalConstant>(value); }
NumberSource RandomNumber(double min, double max) { return NumberSource::Make<GetDecimalRandomRange>(min, max); }
BoolSource ConstantBool(bool value) { return BoolSource::Make<GetBoolConstant>(value); }
TextSource ConstantText(std::string value) { return TextSource::Make<GetStringConstant>(std::move(value)); }
TextSource IdText(std::string value) { return TextSource::Make<GetStringId>(std::move(value)); }
PositionSource PositionOf(ObjectSource object) { return PositionSource::Make<GetPositionSceneObject>(std::move(object)); }
PositionSource ConstantPosition(Vec3 position) { return PositionSource::Make<GetPositionConstant>(position); }

} // namespace vigil
