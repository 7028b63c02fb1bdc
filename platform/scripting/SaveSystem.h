#pragma once
// The save system. A designer gives an object a Remember component with a save id and a list of
// memories; each memory takes a token (a small record of fields) from the object when saving and
// applies it back when loading. The save file is JSON: for each save id, each memory's token under
// the memory's type title. Saving replaces the file atomically (write aside, flush, rename).
//
// Numbers in the file are finite and fit the field they are read into: a 32-bit int, or a float
// within ±3.4028235e38 (rounded to the nearest float). A file holding any other number, a repeated
// key, a "version" other than 1 or anything else malformed is refused whole, so a file that loads
// saves back and loads again to the same token values. A state holding NaN or infinity is not saved.
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scripting/ScriptNode.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;

// A snapshot taken by a memory. Its fields (bool, int, float, double, text, Vec3, lists of texts or
// of doubles) are what the save file stores; fields of other types are neither saved nor loaded.
class SaveToken : public Describable
{
};

class SaveMemory : public ScriptNode
{
public:
    virtual std::unique_ptr<SaveMemory> Clone() const = 0;
    // A token of the object's current state.
    virtual std::unique_ptr<SaveToken> GetToken(SceneObject& target) const = 0;
    // An empty token of this memory's kind, filled from the save file before OnRemember.
    virtual std::unique_ptr<SaveToken> NewToken() const = 0;
    virtual void OnRemember(SceneObject& target, const SaveToken& token) const = 0;
};

// Remembers where an object is and how it is turned.
class TokenTransform : public SaveToken
{
public:
    Vec3 m_Position{};
    Vec3 m_Rotation{}; // Euler degrees
    void Describe(FieldVisitor& v) override
    {
        v("m_Position", m_Position);
        v("m_Rotation", m_Rotation);
    }
};

// The rotation passes through the object's quaternion on the way back to degrees, so it comes back
// equal only to within float rounding; the position of an object without a parent comes back exact.
class MemoryTransform : public Cloneable<MemoryTransform, SaveMemory>
{
public:
    VIGIL_NODE_INFO("Transform", "Transform", "Remembers the position and rotation of the game object")
    std::unique_ptr<SaveToken> GetToken(SceneObject& target) const override;
    std::unique_ptr<SaveToken> NewToken() const override { return std::make_unique<TokenTransform>(); }
    void OnRemember(SceneObject& target, const SaveToken& token) const override;
};

class Remember : public Component
{
public:
    bool Ticks() const override { return false; }
    std::string m_SaveId; // unique among the saved objects; the object's name when empty
    std::vector<NodeBox<SaveMemory>> m_Memories;

    void Describe(FieldVisitor& v) override
    {
        v("m_SaveId", m_SaveId);
        v("m_Memories", m_Memories);
    }
    std::string SaveKey() const;
};

class SaveSystem
{
public:
    explicit SaveSystem(Runtime& runtime) : m_Runtime(runtime) {}

    // Takes the tokens of every Remember in the scene (active ones and inactive ones alike) into the
    // file. Returns false with one log line when the file cannot be written, or when a token holds
    // NaN or infinity (the line names the object, the memory and the field); an earlier file survives.
    bool Save(const std::filesystem::path& file);
    // Applies the tokens of the file back to the objects with matching save ids. Objects without an
    // entry keep their state. A missing, unreadable or malformed file is reported in one log line
    // that says where in the file and what is wrong, and nothing is applied.
    bool Load(const std::filesystem::path& file);

    // Save and Load without the file: SaveText gives the text Save would write (nullopt after its one
    // log line), LoadText applies a text already read. `fileLabel` names the text in log lines.
    std::optional<std::string> SaveText(std::string_view fileLabel);
    bool LoadText(std::string_view text, std::string_view fileLabel);

private:
    void CollectRemembers(std::vector<Remember*>& out) const;
    Runtime& m_Runtime;
};

} // namespace vigil
