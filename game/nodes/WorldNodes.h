#pragma once
// Nodes about the world around the graphs: waiting as long as a sound lasts, the sky at nightfall,
// quests of the player's journal and whether the application has focus.
#include "platform/audio/AudioClip.h"
#include "platform/render/MaterialSource.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/ListVariableRef.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/QuestJournal.h"
#include "platform/scripting/ValueSource.h"

#include <string>

namespace vigil::game
{

class InstructionWaitForAudio : public Cloneable<InstructionWaitForAudio, InstructionNode>
{
public:
    AudioClipRef m_AudioClip;

    VIGIL_NODE_INFO("Wait For Audio", "Time/Wait For Audio", "Waits for the length of an audio clip")
    void Describe(FieldVisitor& v) override { v("m_AudioClip", m_AudioClip); }
    std::string Title() const override { return "Wait For Audio"; }
    Task Run(ScriptArgs args) override;
};

class SkyboxChange : public Cloneable<SkyboxChange, InstructionNode>
{
public:
    MaterialSource skyboxMaterial;
    NumberSource intensityMultiplier; // 1

    SkyboxChange();
    VIGIL_NODE_INFO("SkyboxChange", "SkyboxChange", "")
    void Describe(FieldVisitor& v) override
    {
        v("skyboxMaterial", skyboxMaterial);
        v("intensityMultiplier", intensityMultiplier);
    }
    Task Run(ScriptArgs args) override;
};

class ConditionQuestsGroupAnyActive : public Cloneable<ConditionQuestsGroupAnyActive, ConditionNode>
{
public:
    ObjectSource m_Journal;  // carries the QuestJournal; the player
    ListVariableRef m_Quests; // quest names

    ConditionQuestsGroupAnyActive();
    VIGIL_NODE_INFO("Is any Quest Active", "Quests/Groups/Is any Quest Active",
                    "Returns true if at least one Quest from a List is Active")
    void Describe(FieldVisitor& v) override
    {
        v("m_Journal", m_Journal);
        v("m_Quests", m_Quests);
    }
    std::string Summary() const override { return "is any from " + m_Quests.DisplayText() + " Active"; }
    bool Check(const ScriptArgs& args) const override;
};

class EventOnAnyTaskComplete : public Cloneable<EventOnAnyTaskComplete, EventNode>
{
public:
    ObjectSource m_Journal; // the player
    QuestMatch m_Quest;

    // Found when the trigger starts or is enabled.
    Ref<QuestJournal> Journal;
    ScriptArgs Args;

    EventOnAnyTaskComplete();
    // A copy takes the settings, not the journal it listened to.
    EventOnAnyTaskComplete(const EventOnAnyTaskComplete& other);
    EventOnAnyTaskComplete& operator=(const EventOnAnyTaskComplete&) = delete;
    ~EventOnAnyTaskComplete() override { Unsubscribe(); }

    VIGIL_NODE_INFO("On Any Task Completed From Quest", "Quests/On Any Task Completed From Quest",
                    "Executes after any Task from a specified Quest is completed")
    void Describe(FieldVisitor& v) override
    {
        v("m_Journal", m_Journal);
        v("m_Quest", m_Quest);
    }
    void OnStart(ScriptTrigger& trigger) override { Find(trigger); }
    void OnEnabled(ScriptTrigger& trigger) override { Find(trigger); }
    void OnDisabled(ScriptTrigger& trigger) override;

    void OnChange(const Quest& quest, const std::string& taskId);
    // Attached exactly once, however often the trigger starts or is enabled.
    void Subscribe();
    void Unsubscribe();

private:
    void Find(ScriptTrigger& trigger);

    ScriptTrigger* m_Trigger = nullptr;
    EventConnection m_Connection;
};

class ConditionApplicationIsInFocus : public Cloneable<ConditionApplicationIsInFocus, ConditionNode>
{
public:
    VIGIL_NODE_INFO("Is Application In Focus", "Application/Is In Focus",
                    "Returns true if the application window is currently in focus")
    std::string Summary() const override { return "Application is in Focus"; }
    bool Check(const ScriptArgs& args) const override;
};

} // namespace vigil::game
