// Any bytes as a save file of a small level: loading applies all of it or nothing, and what loads
// saves, loads into a fresh copy of the level and saves again to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "perception/PerceptionTypes.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/scripting/SaveSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

const vigil::TypeRegistry& Registry()
{
    static const vigil::TypeRegistry* registry = [] {
        auto* r = new vigil::TypeRegistry();
        vigil::RegisterPlatformTypes(*r);
        vigil::RegisterPerceptionTypes(*r);
        return r;
    }();
    return *registry;
}

struct Level
{
    vigil::fuzz::QuietSink sink;
    vigil::Runtime runtime{1};
    Level()
    {
        runtime.GetLog().SetSink(&sink);
        runtime.BeginPlay();
        std::string error;
        if (!vigil::LoadLevelText(runtime, LEVEL, "save-fuzz.json", Registry(), &error))
            std::abort();
    }
    bool Load(const std::filesystem::path& file) { return vigil::SaveSystem(runtime).Load(file); }
    bool Save(const std::filesystem::path& file) { return vigil::SaveSystem(runtime).Save(file); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    const fs::path folder = vigil::fuzz::ScratchFolder() / "save";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const fs::path input = folder / "input.json";
    vigil::fuzz::WriteFile(input, std::string_view(reinterpret_cast<const char*>(data), size));

    Level first;
    const fs::path before = folder / "before.json";
    if (!first.Save(before))
        std::abort();
    if (!first.Load(input))
    {
        // Nothing of a refused file is applied.
        const fs::path after = folder / "after.json";
        if (!first.Save(after) || vigil::fuzz::ReadFile(after) != vigil::fuzz::ReadFile(before))
            std::abort();
        return 0;
    }
    const fs::path saved = folder / "saved.json";
    if (!first.Save(saved))
        std::abort();

    Level second;
    if (!second.Load(saved))
        std::abort();
    const fs::path again = folder / "again.json";
    if (!second.Save(again) || vigil::fuzz::ReadFile(again) != vigil::fuzz::ReadFile(saved))
        std::abort();
    return 0;
}
