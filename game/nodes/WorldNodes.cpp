/*
 * Connects graphs to audio length, sky, quests and application focus. The instructions and
 * conditions do their work in one call and keep no state between runs. The task event does keep
 * state: it finds a journal when its trigger starts or is enabled, listens to it, and passes
 * matching completions on to the trigger until it is disabled or destroyed.
 */
#include "game/nodes/WorldNodes.h"

#include "platform/app/Application.h"
#include "platform/render/RenderSettings.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptTrigger.h"

#include <cmath>

namespace vigil::game
{

Task InstructionWaitForAudio::Run(ScriptArgs args)
{
    (void)args;
    if (m_AudioClip.IsEmpty())
        co_return;
    // Whole milliseconds of real time.
    const double millis = std::trunc(static_cast<double>(m_AudioClip.Length()) * 1000.0);
    // A clip of 1.2345 seconds waits 1.234; one shorter than a millisecond does not wait at all.
    if (millis > 0.0)
        co_await Seconds(millis / 1000.0, ClockMode::UnscaledTime);
}

SkyboxChange::SkyboxChange() : intensityMultiplier(ConstantNumber(1.0)) {}

Task SkyboxChange::Run(ScriptArgs args)
{
    const MaterialRef material = skyboxMaterial.Get(args);
    const auto factor = static_cast<float>(intensityMultiplier.Get(args));
    // Without a material nothing changes, not even the intensity.
    if (!material.IsEmpty())
        if (Runtime* runtime = args.GetRuntime())
            runtime->Service<RenderSettings>().SetSky(material, factor);
    co_return;
}

ConditionQuestsGroupAnyActive::ConditionQuestsGroupAnyActive() : m_Journal(PlayerSource()) {}

// Stops at the first active quest. A missing journal or runtime, or an empty list, gives false.
bool ConditionQuestsGroupAnyActive::Check(const ScriptArgs& args) const
{
    SceneObject* object = m_Journal.Get(args);
    const QuestJournal* journal = object != nullptr ? object->GetComponent<QuestJournal>() : nullptr;
    Runtime* runtime = args.GetRuntime();
    if (journal == nullptr || runtime == nullptr)
        return false;
    const Quests& quests = runtime->Service<Quests>();
    for (const VariableValue& item : m_Quests.Items(args))
    {
        const std::string* name = std::get_if<std::string>(&item);
        // Items that are not text, empty names and names with no known quest are passed over, so
        // one bad entry does not spoil the list.
        if (name == nullptr || name->empty())
            continue;
        if (const auto quest = quests.Find(*name))
            if (journal->IsActive(*quest))
                return true;
    }
    return false;
}

EventOnAnyTaskComplete::EventOnAnyTaskComplete() : m_Journal(PlayerSource()) {}

// The connection is left out as well: a copy holding it together with the journal would detach the
// original's handler when destroyed.
EventOnAnyTaskComplete::EventOnAnyTaskComplete(const EventOnAnyTaskComplete& other)
    : Cloneable(other), m_Journal(other.m_Journal), m_Quest(other.m_Quest)
{
}

void EventOnAnyTaskComplete::Find(ScriptTrigger& trigger)
{
    m_Trigger = &trigger;
    SceneObject* object = m_Journal.Get(ScriptArgs(trigger.GetObject()));
    QuestJournal* journal = object != nullptr ? object->GetComponent<QuestJournal>() : nullptr;
    if (journal == nullptr)
        return;
    // Must come before Journal is replaced, because Unsubscribe reaches the old journal through
    // it. Subscribe comes last for the same reason: it attaches to whatever Journal then holds.
    Unsubscribe();
    Journal = journal;
    // Built once here and reused for every completion, with the trigger's object first and the
    // journal's owner second.
    Args = ScriptArgs(trigger.GetObject(), &journal->GetObject());
    Subscribe();
}

void EventOnAnyTaskComplete::Subscribe()
{
    QuestJournal* journal = Journal.Get();
    if (journal == nullptr)
        return;
    // Drops an earlier handler first, so calling this twice does not make one completion fire
    // twice.
    if (m_Connection != 0)
        journal->EventTaskCompleted.Remove(m_Connection);
    // The handler holds a bare `this`; the destructor's Unsubscribe keeps it from being called
    // after the node is gone.
    m_Connection = journal->EventTaskCompleted.Add(
        [this](const Quest& quest, const std::string& taskId) { OnChange(quest, taskId); });
}

void EventOnAnyTaskComplete::Unsubscribe()
{
    if (QuestJournal* journal = Journal.Get(); journal != nullptr && m_Connection != 0)
        journal->EventTaskCompleted.Remove(m_Connection);
    // Cleared even if the journal no longer exists, so a stale connection is not removed from
    // another journal later.
    m_Connection = 0;
}

void EventOnAnyTaskComplete::OnDisabled(ScriptTrigger& trigger)
{
    (void)trigger;
    if (Journal.IsSet())
        Unsubscribe();
}

void EventOnAnyTaskComplete::OnChange(const Quest& quest, const std::string& taskId)
{
    (void)taskId; // any task of a matching quest fires
    // The quest filter is evaluated at each completion, against the arguments stored by Find.
    if (m_Trigger != nullptr && m_Quest.Match(quest, Args))
        m_Trigger->Execute(Args);
}

bool ConditionApplicationIsInFocus::Check(const ScriptArgs& args) const
{
    Runtime* runtime = args.GetRuntime();
    // Without a runtime the answer is false, the same as having no focus.
    return runtime != nullptr && runtime->GetApplication().HasFocus();
}

} // namespace vigil::game
