/*
 * Turns what a perception's smell sensor holds into intensities, tags, marker objects and
 * positions. The marker sources share one path: the sensor gives the id for a tag, the
 * SmellManager service turns tag and id into a Scent, and for the next marker it is asked again
 * for the successor. A null on the way is passed along to two small converters, which make a null
 * object or the zero vector of it.
 */
#include "perception/nodes/ScentSources.h"

#include "perception/senses/Scent.h"
#include "perception/senses/SensorSmell.h"
#include "perception/senses/SmellManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <cstdint>

namespace vigil
{

namespace
{
const SensorSmell* SmellOf(const ObjectSource& perception, const ScriptArgs& args)
{
    const Perception* p = PerceptionOf(perception, args);
    return p != nullptr ? p->GetSensor<SensorSmell>() : nullptr;
}

SceneObject* ObjectOf(const Scent* scent) { return scent != nullptr ? &scent->GetObject() : nullptr; }
Vec3 PositionOf(const Scent* scent) { return scent != nullptr ? scent->Position() : Vec3::Zero(); }
} // namespace

GetDecimalScentAt::GetDecimalScentAt() : m_Perception(GetSceneObjectPerception::Create()), m_ScentTag("my-scent-tag") {}

double GetDecimalScentAt::Get(const ScriptArgs& args) const
{
    const SensorSmell* smell = SmellOf(m_Perception, args);
    if (smell == nullptr)
        return 0.0;
    // With the any flag set, the text is ignored and the overload without a tag answers.
    return m_ScentTag.m_Any ? smell->GetIntensity() : smell->GetIntensity(m_ScentTag.m_Text);
}

std::string GetDecimalScentAt::DisplayText() const
{
    if (m_ScentTag.m_Any)
        return m_Perception.ToString() + " Scent";
    return m_Perception.ToString() + "[" + m_ScentTag.ToString() + "] Scent";
}

Scent* CurrentScentOf(const ObjectSource& perception, const TextSource& scentTag, const ScriptArgs& args)
{
    const Perception* p = PerceptionOf(perception, args);
    if (p == nullptr)
        return nullptr;
    // Fetched from p and not through SmellOf, because p is needed again below to reach the runtime
    // and its manager.
    const SensorSmell* smell = p->GetSensor<SensorSmell>();
    if (smell == nullptr)
        return nullptr;
    // Read once, so the id and the marker are looked up with the same tag even if the source would
    // give another text on a second reading.
    const std::string tag = scentTag.Get(args);
    const std::int32_t id = smell->GetScentId(tag);
    // Without this check the id that means no marker would go to the manager as if it were a real
    // one.
    if (id == Scent::SCENT_ID_NONE)
        return nullptr;
    return p->GetRuntime().Service<SmellManager>().GetScent(tag, id);
}

Scent* NextScentOf(const ObjectSource& perception, const TextSource& scentTag, const ScriptArgs& args)
{
    Scent* current = CurrentScentOf(perception, scentTag, args);
    if (current == nullptr || current->NextScentId() == Scent::SCENT_ID_NONE)
        return nullptr;
    // The manager checks that the successor still belongs to this trail: an expired marker keeps
    // its id when it is dropped again, possibly for another source.
    Scent* next = current->GetRuntime().Service<SmellManager>().GetNextScent(current->ScentTag(), current->Id());
    // Falling back to the current marker keeps a follower on the trail. If marker 4 names 5 as its
    // successor and 5 has expired, the result is 4; if 4 names no successor, the return above has
    // already given null.
    return next != nullptr ? next : current;
}

SceneObject* GetSceneObjectScentCurrent::Get(const ScriptArgs& args) const { return ObjectOf(Current(args)); }
SceneObject* GetSceneObjectScentNext::Get(const ScriptArgs& args) const { return ObjectOf(Next(args)); }
Vec3 GetPositionScentCurrent::Get(const ScriptArgs& args) const { return PositionOf(Current(args)); }
Vec3 GetPositionScentNext::Get(const ScriptArgs& args) const { return PositionOf(Next(args)); }

GetStringScentTagMostIntense::GetStringScentTagMostIntense() : m_Perception(GetSceneObjectPerception::Create()) {}

std::string GetStringScentTagMostIntense::Get(const ScriptArgs& args) const
{
    const SensorSmell* smell = SmellOf(m_Perception, args);
    return smell != nullptr ? smell->GetMostIntenseScent() : std::string();
}

} // namespace vigil
