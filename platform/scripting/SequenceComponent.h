#pragma once
// An instruction sequence others can run: a script awaits Run(args) as one of its own steps, and
// Start(args) runs it as a routine of this component's object, like a ScriptTrigger's run. Runs
// started here may overlap; disabling or destroying the component ends all of them.
//
// A task from Run walks this component's sequence: whoever awaits it must not outlive the component
// (a routine of the same object, which is stopped when the object goes, is the usual caller).
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scripting/InstructionSequence.h"

#include <vector>

namespace vigil
{

class SequenceComponent : public Component
{
public:
    InstructionSequence m_Sequence;

    SequenceComponent() = default;
    // A copy takes the sequence, not its runs.
    SequenceComponent(const SequenceComponent& other) : Component(other), m_Sequence(other.m_Sequence) {}

    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override { v("m_Sequence", m_Sequence); }

    Task Run(ScriptArgs args) const { return m_Sequence.Run(std::move(args)); }
    // Starts a run owned by this object; a missing self or target reads as this object. Returns
    // false, starting nothing, while the component is not active and enabled.
    bool Start(const ScriptArgs& args);
    bool Start() { return Start(ScriptArgs()); }
    bool IsRunning() const { return !m_Running.empty(); }

protected:
    void OnDisable() override { StopAll(); }
    void OnDestroy() override { StopAll(); }

private:
    void StopAll();

    std::vector<RoutineId> m_Running;
};

} // namespace vigil
