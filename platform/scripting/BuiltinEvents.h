#pragma once
// Events the framework itself offers for starting graphs.
#include "platform/runtime/ClockMode.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

namespace vigil
{

// Fires once, before the trigger's first frame.
class EventOnStart : public Cloneable<EventOnStart, EventNode>
{
public:
    VIGIL_NODE_INFO("On Start", "Lifecycle/On Start", "Runs once when the scene starts")
    void OnStart(ScriptTrigger& trigger) override;
};

// Fires every frame.
class EventOnUpdate : public Cloneable<EventOnUpdate, EventNode>
{
public:
    VIGIL_NODE_INFO("On Update", "Lifecycle/On Update", "Runs every frame")
    void OnUpdate(ScriptTrigger& trigger) override;
};

// Fires every m_Interval seconds on its clock, first after one interval.
class EventOnInterval : public Cloneable<EventOnInterval, EventNode>
{
public:
    NumberSource m_Interval;
    ClockMode m_Time = ClockMode::GameTime;

    EventOnInterval();
    VIGIL_NODE_INFO("On Interval", "Lifecycle/On Interval", "Runs every few seconds")
    void Describe(FieldVisitor& v) override
    {
        v("m_Interval", m_Interval);
        v("m_Time", m_Time);
    }
    void OnEnabled(ScriptTrigger& trigger) override;
    void OnUpdate(ScriptTrigger& trigger) override;

private:
    double m_NextTime = 0.0;
};

} // namespace vigil
