#pragma once
// The three node kinds of a scripting graph.
//   InstructionNode  does something; Run() completes now or on a later frame (a coroutine Task)
//   ConditionNode    answers true or false
//   EventNode        decides when its trigger fires (created, enabled, disabled, every frame hooks)
#include "platform/runtime/Routine.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ScriptNode.h"

#include <memory>
#include <string>

namespace vigil
{

class ScriptTrigger;

class InstructionNode : public ScriptNode
{
public:
    // The graph's line for this instruction, built from its settings; the type title by default.
    virtual std::string Title() const { return std::string(TypeTitle()); }
    virtual Task Run(ScriptArgs args) = 0;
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
};

} // namespace vigil
