/*
 * Runs the evidence nodes: each resolves its sources when run, acts if the components exist, and
 * finishes without suspending.
 */
#include "perception/nodes/EvidenceInstructions.h"

namespace vigil
{

Task InstructionPerceptionEvidenceTamper::Run(ScriptArgs args)
{
    if (Evidence* evidence = EvidenceOf(m_Evidence, args))
        evidence->SetTampered(true);
    co_return;
}

Task InstructionPerceptionEvidenceRestore::Run(ScriptArgs args)
{
    // Evidence that is not tampered gets no SetTampered call at all.
    if (Evidence* evidence = EvidenceOf(m_Evidence, args))
        if (evidence->IsTampered())
            evidence->SetTampered(false);
    co_return;
}

Task InstructionPerceptionEvidenceRelay::Run(ScriptArgs args)
{
    // Both sources are evaluated before either result is checked.
    Perception* source = PerceptionOf(m_Source, args);
    Perception* target = PerceptionOf(m_Target, args);
    if (source != nullptr && target != nullptr)
        source->RelayEvidence(target);
    co_return;
}

} // namespace vigil
