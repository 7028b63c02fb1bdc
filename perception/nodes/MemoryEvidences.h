#pragma once
// The saved form of a perception's evidence memory: the tags it remembers as tampered.
#include "perception/core/Perception.h"
#include "platform/scripting/SaveSystem.h"

#include <string>
#include <vector>

namespace vigil
{

class TokenEvidences : public SaveToken
{
public:
    std::vector<std::string> m_List; // tampered tags, in the order of the evidence memory

    TokenEvidences() = default;
    // The tampered tags of `perception`; empty without one.
    explicit TokenEvidences(const Perception* perception);
    void Describe(FieldVisitor& v) override { v("m_List", m_List); }
    const std::vector<std::string>& List() const { return m_List; }
};

class MemoryEvidences : public Cloneable<MemoryEvidences, SaveMemory>
{
public:
    VIGIL_NODE_INFO("Evidences", "Perception/Evidences", "Remembers which tampered Evidence objects have already been noticed")
    std::unique_ptr<SaveToken> GetToken(SceneObject& target) const override;
    std::unique_ptr<SaveToken> NewToken() const override { return std::make_unique<TokenEvidences>(); }
    // Adds the saved tags as tampered; what the perception remembered before stays.
    void OnRemember(SceneObject& target, const SaveToken& token) const override;
};

} // namespace vigil
