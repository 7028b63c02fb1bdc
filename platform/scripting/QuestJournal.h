#pragma once
// Quests are named assets with the ids of their tasks, declared by the level ("quests") and held by
// the runtime's Quests service. A QuestJournal (on the player, usually) says which quests are active
// and which of their tasks are done. Node settings name a quest with a QuestRef; list variables hold
// quests by their names, since a variable's value has no quest kind.
//
// A journal's changes raise its events and trace EventQuestActivated, EventQuestDeactivated and
// EventTaskCompleted (quest, task) on its object. What does not apply (an inactive quest, a task the
// quest does not have, one already done) changes nothing and raises nothing.
#include "platform/runtime/NamedAssets.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scripting/ScriptArgs.h"

#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

struct Quest
{
    std::string name;
    std::vector<std::string> tasks; // ids, unique within the quest

    bool HasTask(std::string_view id) const;
};

class Quests : public NamedAssets<Quest>
{
};

class QuestRef : public AssetRef<Quest>
{
public:
    using AssetRef::AssetRef;
};

class QuestJournal : public Component
{
public:
    bool Ticks() const override { return false; }
    std::vector<QuestRef> m_ActiveQuests; // active when the journal starts

    QuestJournal() = default;
    // Copies keep the starting quests, not what was done since.
    QuestJournal(const QuestJournal& other) : Component(other), m_ActiveQuests(other.m_ActiveQuests) {}

    void Describe(FieldVisitor& v) override { v("m_ActiveQuests", m_ActiveQuests); }

    bool IsActive(const Quest& quest) const;
    // Each returns whether it changed the journal. Activating again keeps the tasks done before.
    bool Activate(const QuestRef& quest);
    bool Deactivate(const Quest& quest);
    bool CompleteTask(const Quest& quest, const std::string& taskId);
    bool IsTaskCompleted(const Quest& quest, std::string_view taskId) const;
    // The active quests, in order of activation.
    std::vector<QuestRef> ActiveQuests() const;

    Event<const Quest&> EventQuestActivated;
    Event<const Quest&> EventQuestDeactivated;
    Event<const Quest&, const std::string& /*taskId*/> EventTaskCompleted;

protected:
    void OnCreate() override;

private:
    struct Entry
    {
        QuestRef quest;
        bool active = false;
        std::vector<std::string> done; // task ids, in order of completion
    };
    Entry* FindEntry(const Quest& quest);
    const Entry* FindEntry(const Quest& quest) const;

    std::vector<Entry> m_Entries; // quests ever activated here
};

// Any quest, or one chosen quest.
struct QuestMatch
{
    bool m_Any = false;
    QuestRef m_Quest;

    void Describe(FieldVisitor& v)
    {
        v("m_Any", m_Any);
        v("m_Quest", m_Quest);
    }
    bool Match(const Quest& quest, const ScriptArgs& args) const;
    std::string ToString() const { return m_Any ? std::string("(any)") : m_Quest.Name(); }
};

} // namespace vigil
