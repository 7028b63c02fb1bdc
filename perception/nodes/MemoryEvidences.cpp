/*
 * Saves the tampered tags of a perception's evidence memory and puts them back on load.
 */
#include "perception/nodes/MemoryEvidences.h"

namespace vigil
{

TokenEvidences::TokenEvidences(const Perception* perception)
{
    if (perception == nullptr)
        return;
    // Tags for which GetEvidence is false are left out, so a token cannot say that a piece was
    // seen untampered.
    for (const auto& [tag, tampered] : perception->EvidenceTags())
        if (perception->GetEvidence(tag))
            m_List.push_back(tag);
}

std::unique_ptr<SaveToken> MemoryEvidences::GetToken(SceneObject& target) const
{
    return std::make_unique<TokenEvidences>(target.GetComponent<Perception>());
}

void MemoryEvidences::OnRemember(SceneObject& target, const SaveToken& token) const
{
    Perception* perception = target.GetComponent<Perception>();
    // A token of another type casts to null and changes nothing.
    const auto* evidences = dynamic_cast<const TokenEvidences*>(&token);
    if (perception == nullptr || evidences == nullptr)
        return;
    for (const std::string& tag : evidences->m_List)
        perception->SetEvidence(tag);
}

} // namespace vigil
