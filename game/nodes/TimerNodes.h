#pragma once
// Timers kept in number variables, so the time left can be shown, saved and changed while they run:
// a simple countdown that subtracts the time the game was closed, a wait that resumes a count left
// over from an earlier run, an event that counts down by the frame time, and seconds as a time text.
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>
#include <string>

namespace vigil::game
{

class InstructionVariableTimerSimple : public Cloneable<InstructionVariableTimerSimple, InstructionNode>
{
public:
    NumberTarget m_TimerVariable;  // seconds left; read and written
    float m_Tick = 1.0f;           // real seconds per tick, and what each tick subtracts
    NodeBox<InstructionNode> m_OnTimerEndInstruction;
    NumberTarget m_LastUpdateTime; // "Timer başlarken son güncellenen zamanı (epoch) tutan variable"

    InstructionVariableTimerSimple();
    VIGIL_NODE_INFO("Variable Timer Simple", "Time/Timer/Variable Timer Simple",
                    "Decreases a variable every tick (second). If the variable is increased externally, timer "
                    "continues from new value. Stops when variable reaches zero.")
    VIGIL_NODE_PARAMETERS({"TimerVariable", "The variable to decrease each tick"},
                          {"Tick", "Tick interval in seconds"},
                          {"OnTimerEndInstruction", "Instruction to run when timer ends"})
    void Describe(FieldVisitor& v) override
    {
        v("m_TimerVariable", m_TimerVariable);
        v("m_Tick", m_Tick);
        v("m_OnTimerEndInstruction", m_OnTimerEndInstruction);
        v("m_LastUpdateTime", m_LastUpdateTime);
    }
    Task Run(ScriptArgs args) override;
};

class InstructionWaitVariableTimer : public Cloneable<InstructionWaitVariableTimer, InstructionNode>
{
public:
    enum class OnCompleteAction : std::int32_t
    {
        None = 0,
        SetVariable = 1,
        IncrementVariable = 2,
        RunInstruction = 3,
    };
    enum class TickUpdateMode : std::int32_t
    {
        Increase = 0,
        Decrease = 1,
        SetRemaining = 2,
    };

    NumberSource m_WaitTime;                     // "Bekleme süresi (saniye) - ORV değişken seçici ile tam uyumlu"
    OnCompleteAction m_OnCompleteAction = OnCompleteAction::None; // "Bekleme tamamlandığında yapılacak işlemi seçin"
    NumberTarget m_OnCompleteSet;                // "Tick sırasında güncellenecek değişken"
    NodeBox<InstructionNode> m_OnCompleteInstruction; // "Bekleme tamamlandığında çalışacak Instruction"
    TickUpdateMode m_TickUpdateMode = TickUpdateMode::Increase; // "Tick sırasında değişken güncelleme modu"
    NumberTarget m_RemainingVariable;            // "Remaining time variable (can be global or local)"

    InstructionWaitVariableTimer();
    VIGIL_NODE_INFO("Wait Variable Timer", "Time/Timer/Wait Variable Timer",
                    "Waits for a duration defined by a variable and updates another variable each tick. Supports "
                    "increment, decrement, or setting the remaining time. Executes an action when the timer completes.")
    VIGIL_NODE_PARAMETERS({"WaitTime", "The variable that defines the wait duration (in seconds)"},
                          {"OnCompleteAction", "Action to perform when the timer completes"},
                          {"OnCompleteSet", "Variable to update each tick"},
                          {"OnCompleteInstruction", "Instruction to execute when the timer completes"},
                          {"TickUpdateMode", "How to update the variable each tick (Increase, Decrease, SetRemaining)"})
    void Describe(FieldVisitor& v) override
    {
        v("m_WaitTime", m_WaitTime);
        v("m_OnCompleteAction", m_OnCompleteAction);
        v("m_OnCompleteSet", m_OnCompleteSet);
        v("m_OnCompleteInstruction", m_OnCompleteInstruction);
        v("m_TickUpdateMode", m_TickUpdateMode);
        v("m_RemainingVariable", m_RemainingVariable);
    }
    Task Run(ScriptArgs args) override;
};

class EventSetupTimer : public Cloneable<EventSetupTimer, EventNode>
{
public:
    NumberTarget m_Set; // counted down by the frame time; read and written

    EventSetupTimer();
    VIGIL_NODE_INFO("Setup Timer", "Time/Timer/Setup Timer", "Set a timer and bound it to the variable")
    VIGIL_NODE_PARAMETERS({"Set", "Variable bounded to timer"})
    void Describe(FieldVisitor& v) override { v("m_Set", m_Set); }
    void OnUpdate(ScriptTrigger& trigger) override;
};

class InstructionTimeConvert : public Cloneable<InstructionTimeConvert, InstructionNode>
{
public:
    NumberSource m_InputSeconds;
    TextTarget m_HHMMSSmm;

    InstructionTimeConvert();
    VIGIL_NODE_INFO("Time Converter", "Time/Time Converter", "Convert time in seconds into HH:MM:SS:mm")
    void Describe(FieldVisitor& v) override
    {
        v("m_InputSeconds", m_InputSeconds);
        v("m_HHMMSSmm", m_HHMMSSmm);
    }
    std::string Title() const override { return "Convert " + m_InputSeconds.ToString() + " seconds into HH:MM:SS"; }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil::game
