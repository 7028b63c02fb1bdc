#pragma once
// The three node kinds of a scripting graph.
//   InstructionNode  does something; Run() completes now or on a later frame (a coroutine Task)
//   ConditionNode    answers true or false
//   EventNode        decides when its trigger fires (created, enabled, disabled, every frame hooks)
#include "platform/runtime/Routine.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ScriptNode.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace vigil
{

class Collider;
class ScriptTrigger;

// Where an instruction stands in the sequence running it. Each run of a sequence makes its own for
// each instruction it runs, so a node listed in two runs at once (overlapping SequenceComponent runs)
// reads and steers each run apart.
class SequenceStep
{
public:
    // The offset that ends the rest of the sequence.
    static constexpr std::int32_t STOP = std::numeric_limits<std::int32_t>::max();

    explicit SequenceStep(std::size_t index) : m_Index(index) {}

    // The running index of the instruction in its sequence.
    std::size_t Index() const { return m_Index; }
    // How far the sequence moves once the instruction completes: 1 (the next one) unless set.
    std::int32_t NextOffset() const { return m_NextOffset; }
    void SetNextOffset(std::int32_t offset) { m_NextOffset = offset; }
    void Stop() { m_NextOffset = STOP; }
    void Restart() { m_NextOffset = -static_cast<std::int32_t>(m_Index); }

private:
    std::size_t m_Index;
    std::int32_t m_NextOffset = 1;
};

class InstructionNode : public ScriptNode
{
public:
    // The graph's line for this instruction, built from its settings; the type title by default.
    virtual std::string Title() const { return std::string(TypeTitle()); }
    // The line as a running game shows it: Title(), unless the line shows some of the engine's own
    // state (the quality level in force), which only the runtime knows.
    virtual std::string TitleIn(Runtime& runtime) const
    {
        (void)runtime;
        return Title();
    }
    virtual Task Run(ScriptArgs args) = 0;
    // How a sequence runs the instruction. One that jumps or stops overrides this and steers `step`
    // (which outlives the run); others need only Run. An instruction that jumps back must itself
    // wait (a frame, an event) before it completes, or the sequence repeats it within the frame.
    virtual Task RunInSequence(ScriptArgs args, SequenceStep& step)
    {
        (void)step;
        return Run(std::move(args));
    }
    virtual std::unique_ptr<InstructionNode> Clone() const = 0;
};

class ConditionNode : public ScriptNode
{
public:
    // The graph's line for this condition, built from its settings; the type title by default.
    virtual std::string Summary() const { return std::string(TypeTitle()); }
    virtual bool Check(const ScriptArgs& args) const = 0;
    virtual std::unique_ptr<ConditionNode> Clone() const = 0;
};

class EventNode : public ScriptNode
{
public:
    virtual std::unique_ptr<EventNode> Clone() const = 0;

    // Hooks called by the owning trigger.
    virtual void OnCreated(ScriptTrigger& trigger) { (void)trigger; }
    virtual void OnEnabled(ScriptTrigger& trigger) { (void)trigger; }
    virtual void OnDisabled(ScriptTrigger& trigger) { (void)trigger; }
    virtual void OnUpdate(ScriptTrigger& trigger) { (void)trigger; }
    virtual void OnStart(ScriptTrigger& trigger) { (void)trigger; }

    // True for an event that hears colliders entering and leaving the trigger colliders of the
    // trigger's object: only then does the trigger watch them (see TriggerVolumes).
    virtual bool WantsTriggerContacts() const { return false; }
    // `other` came into, or left, a trigger collider of the trigger's object.
    virtual void OnTriggerEnter(ScriptTrigger& trigger, Collider& other)
    {
        (void)trigger;
        (void)other;
    }
    virtual void OnTriggerExit(ScriptTrigger& trigger, Collider& other)
    {
        (void)trigger;
        (void)other;
    }
};

} // namespace vigil
