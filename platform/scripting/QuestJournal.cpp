/*
 * Keeps one entry for each quest ever activated, matched by name, with its active flag and
 * finished tasks. Deactivating only clears the flag, so the finished tasks are still there when
 * the quest is activated again. Each change updates the entry first, then raises the event, then
 * records the trace, so listeners see the new state. Activate moves the entry to the back of
 * m_Entries, which keeps the active ones in activation order.
 */
#include "platform/scripting/QuestJournal.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>

namespace vigil
{

bool Quest::HasTask(std::string_view id) const { return std::find(tasks.begin(), tasks.end(), id) != tasks.end(); }

void QuestJournal::OnCreate()
{
    // Starting quests go through Activate, so they raise events and traces too, and a quest listed
    // twice is activated once.
    for (const QuestRef& quest : m_ActiveQuests)
        Activate(quest);
}

// Quests are the same when named the same: a later level may declare a quest again.
QuestJournal::Entry* QuestJournal::FindEntry(const Quest& quest)
{
    const auto found =
        std::find_if(m_Entries.begin(), m_Entries.end(), [&quest](const Entry& e) { return e.quest.Name() == quest.name; });
    // Points into m_Entries, so it is good only until the vector grows or is reordered.
    return found != m_Entries.end() ? &*found : nullptr;
}

const QuestJournal::Entry* QuestJournal::FindEntry(const Quest& quest) const
{
    // The cast is sound because the other overload only searches and changes nothing.
    return const_cast<QuestJournal*>(this)->FindEntry(quest);
}

bool QuestJournal::IsActive(const Quest& quest) const
{
    const Entry* entry = FindEntry(quest);
    return entry != nullptr && entry->active;
}

bool QuestJournal::Activate(const QuestRef& quest)
{
    const Quest* q = quest.Get();
    if (q == nullptr) return false;
    Entry* entry = FindEntry(*q);
    if (entry == nullptr)
    {
        m_Entries.push_back({quest, false, {}});
        // Taken after push_back, which may move the entries to new memory.
        entry = &m_Entries.back();
    }
    else if (entry->active)
    {
        return false;
    }
    // With A, B, C stored and B activated again, the order becomes A, C, B. A new entry is already
    // last and stays put. Afterwards the old pointer may refer to another quest, so the code goes
    // on with back().
    std::rotate(entry, entry + 1, m_Entries.data() + m_Entries.size()); // activation order
    Entry& moved = m_Entries.back();
    moved.active = true;
    EventQuestActivated(*q);
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::QuestActivated,
                      {{TraceEvents::QuestActivated.quest, q->name}});
    return true;
}

bool QuestJournal::Deactivate(const Quest& quest)
{
    Entry* entry = FindEntry(quest);
    if (entry == nullptr || !entry->active) return false;
    entry->active = false;
    EventQuestDeactivated(quest);
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::QuestDeactivated,
                      {{TraceEvents::QuestDeactivated.quest, quest.name}});
    return true;
}

bool QuestJournal::CompleteTask(const Quest& quest, const std::string& taskId)
{
    Entry* entry = FindEntry(quest);
    // The task is looked up in the quest passed in, not in the one stored with the entry.
    if (entry == nullptr || !entry->active || !quest.HasTask(taskId)) return false;
    if (std::find(entry->done.begin(), entry->done.end(), taskId) != entry->done.end()) return false;
    entry->done.push_back(taskId);
    EventTaskCompleted(quest, taskId);
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(
            &GetObject(), TraceEvents::TaskCompleted,
            {{TraceEvents::TaskCompleted.quest, quest.name}, {TraceEvents::TaskCompleted.task, taskId}});
    return true;
}

bool QuestJournal::IsTaskCompleted(const Quest& quest, std::string_view taskId) const
{
    const Entry* entry = FindEntry(quest);
    // The active flag is not consulted: tasks of a deactivated quest still count as completed.
    return entry != nullptr && std::find(entry->done.begin(), entry->done.end(), taskId) != entry->done.end();
}

std::vector<QuestRef> QuestJournal::ActiveQuests() const
{
    std::vector<QuestRef> active;
    for (const Entry& e : m_Entries)
        if (e.active) active.push_back(e.quest);
    return active;
}

bool QuestMatch::Match(const Quest& quest, const ScriptArgs& args) const
{
    (void)args;
    // With m_Any off and no quest chosen, nothing matches.
    return m_Any || (!m_Quest.IsEmpty() && m_Quest.Name() == quest.name);
}

} // namespace vigil
