/*
 * Works out an origin and two radii for the run, lets the derived kind gather objects through
 * Collect, and hands them as references to the list variable in a single Replace.
 */
#include "platform/scripting/CollectInstruction.h"

#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptError.h"

namespace vigil
{

CollectInstructionBase::CollectInstructionBase()
    : m_Origin(PositionOf(SelfSource())), m_MaxRadius(ConstantNumber(10.0)), m_MinRadius(ConstantNumber(0.0))
{
}

std::string CollectInstructionBase::Title() const { return "Collect " + TitleTarget() + " into " + m_StoreIn.DisplayText(); }

Task CollectInstructionBase::Run(ScriptArgs args)
{
    const Vec3 origin = m_Origin.Get(args);
    const auto maxRadius = static_cast<float>(m_MaxRadius.Get(args));
    const auto minRadius = static_cast<float>(m_MinRadius.Get(args));
    const std::vector<SceneObject*> found = Collect(args, origin, maxRadius, minRadius);
    std::vector<VariableValue> items;
    items.reserve(found.size());
    for (SceneObject* object : found)
        items.emplace_back(Ref<SceneObject>(object));
    // Finding nothing is not a failure: the empty result still replaces the old items. Replace
    // gives false only when no object or runtime can hold the list.
    if (!m_StoreIn.Replace(args, std::move(items)))
        FailInstruction("no list to store in (" + m_StoreIn.DisplayText() + ")");
    co_return;
}

} // namespace vigil
