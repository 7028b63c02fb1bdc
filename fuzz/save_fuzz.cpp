// Any bytes as a save file of a small level: loading applies all of it or nothing, and what loads
// saves and loads into a fresh copy of the level as the same state. Texts and positions come back
// exactly; a rotation, kept as Euler angles, comes back as the same rotation within float rounding.
#include "fuzz/FuzzSupport.h"
#include "fuzz/LevelTypes.h"
#include "platform/level/LevelLoader.h"
#include "platform/math/Quat.h"
#include "platform/scripting/SaveSystem.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{

// A guard that remembers evidence and where it stands, a crate that remembers where it stands.
constexpr std::string_view LEVEL = R"({
    "navigation": {"enabled": false},
    "objects": [
        {"name": "Guard", "position": [1, 0, 2], "components": [
            {"type": "Perception"},
            {"type": "Remember", "m_SaveId": "guard", "m_Memories": [{"type": "MemoryTransform"}, {"type": "MemoryEvidences"}]}]},
        {"name": "Crate", "position": [4, 0, -1], "rotation": [0, 30, 0], "components": [
            {"type": "Remember", "m_Memories": [{"type": "MemoryTransform"}]}]},
        {"name": "Door", "components": [{"type": "Evidence", "m_Tag": "door"}]}
    ]})";

struct Level
{
    vigil::fuzz::QuietSink sink;
    vigil::Runtime runtime{1};
    Level()
    {
        runtime.GetLog().SetSink(&sink);
        runtime.BeginPlay();
        std::string error;
        if (!vigil::LoadLevelText(runtime, LEVEL, "save-fuzz.json", vigil::fuzz::LevelTypes(), &error))
            std::abort();
    }
    vigil::SaveSystem& Saves() { return runtime.Service<vigil::SaveSystem>(); }
    std::string Save()
    {
        std::optional<std::string> text = Saves().SaveText("fuzz");
        if (!text)
            std::abort(); // the level's own state always saves
        return *text;
    }
};

using Json = nlohmann::json;

bool SameVec3(const Json& a, const Json& b)
{
    for (int i = 0; i < 3; ++i)
        if (a[i].get<float>() != b[i].get<float>())
            return false;
    return true;
}

bool SameRotation(const Json& a, const Json& b)
{
    const vigil::Quat qa = vigil::Quat::Euler(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
    const vigil::Quat qb = vigil::Quat::Euler(b[0].get<float>(), b[1].get<float>(), b[2].get<float>());
    return std::fabs(vigil::Quat::Dot(qa, qb)) > 1.0f - 1e-4f;
}

// Both texts are saves of the fuzz level: the same entries, transforms alike, other tokens equal.
bool SameState(const std::string& first, const std::string& second)
{
    const Json a = Json::parse(first);
    const Json b = Json::parse(second);
    if (a.size() != b.size() || a["objects"].size() != b["objects"].size())
        return false;
    for (auto entry = a["objects"].begin(); entry != a["objects"].end(); ++entry)
    {
        if (!b["objects"].contains(entry.key()))
            return false;
        const Json& other = b["objects"][entry.key()];
        for (auto token = entry->begin(); token != entry->end(); ++token)
        {
            if (!other.contains(token.key()))
                return false;
            const Json& mine = *token;
            const Json& theirs = other[token.key()];
            if (token.key() != "Transform")
            {
                if (mine != theirs)
                    return false;
                continue;
            }
            if (!SameVec3(mine["m_Position"], theirs["m_Position"]) || !SameRotation(mine["m_Rotation"], theirs["m_Rotation"]))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Level first;
    const std::string before = first.Save();
    if (!first.Saves().LoadText(input, "fuzz"))
    {
        if (first.Save() != before)
            std::abort(); // something of a refused file was applied
        return 0;
    }
    const std::string saved = first.Save();

    Level second;
    if (!second.Saves().LoadText(saved, "fuzz"))
        std::abort(); // what the save system wrote, it reads
    if (!SameState(saved, second.Save()))
        std::abort();
    return 0;
}
