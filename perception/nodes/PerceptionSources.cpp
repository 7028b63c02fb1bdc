#include "perception/nodes/PerceptionSources.h"

#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

namespace
{
const Tracker* TrackerOf(const ObjectSource& perception, const ObjectSource& target, const ScriptArgs& args)
{
    const Perception* p = PerceptionOf(perception, args);
    if (p == nullptr)
        return nullptr;
    return p->GetTracker(target.Get(args));
}
} // namespace

GetDecimalAwareness::GetDecimalAwareness() : m_Perception(GetSceneObjectPerception::Create()), m_Target(PlayerSource()) {}

double GetDecimalAwareness::Get(const ScriptArgs& args) const
{
    const Tracker* tracker = TrackerOf(m_Perception, m_Target, args);
    return tracker != nullptr ? tracker->GetAwareness() : 0.0;
}

GetBoolAwarenessInStage::GetBoolAwarenessInStage() : m_Perception(GetSceneObjectPerception::Create()), m_Target(PlayerSource()) {}

bool GetBoolAwarenessInStage::Get(const ScriptArgs& args) const
{
    const Tracker* tracker = TrackerOf(m_Perception, m_Target, args);
    return tracker != nullptr && MaskContains(m_Stage, tracker->GetStage());
}

} // namespace vigil
