/*
 * Reads a level's asset sections from JSON into a LevelAssets, and later hands the result to the
 * runtime's services. ReadLevelAssets takes the sections in a fixed order and stops at the first
 * failure; CommitLevelAssets is a separate step, so a level that fails to load need not leave half
 * its assets in the services. Between the two, the Find and Names methods look at the file's own
 * assets first and then at the services, which lets an object being read name an asset that has
 * not been committed yet.
 */
#include "platform/level/LevelAssets.h"

#include "platform/ads/AdsSdkHost.h"
#include "platform/level/LevelAds.h"
#include "platform/level/LevelDevice.h"
#include "platform/level/LevelMicrophone.h"
#include "platform/audio/capture/Microphone.h"
#include "platform/level/LevelHttp.h"
#include "platform/level/Timeline.h"
#include "platform/level/TypeRegistry.h"
#include "platform/net/HttpService.h"
#include "platform/render/MaterialSource.h"
#include "platform/runtime/Runtime.h"

#include <cmath>
#include <utility>

namespace vigil
{

// A new section needs both an entry here and a branch in ReadLevelAssets. The header's extern
// declaration gives this const vector external linkage. It is filled during static initialization,
// so the initializer of a static in another source file must not count on it.
const std::vector<std::string> LEVEL_ASSET_KEYS = {"audioClips", "materials", "quests", "renderSettings", "settings", "adsSdk",
                                                   "device", "microphone", "http"};

namespace
{

// The file's own asset wins over one of the same name that the runtime holds. The services are
// asked with Find, whose result may be null when no such service exists, and a name found in
// neither place gives a null handle for the caller to report.
template <typename Assets>
typename Assets::Handle FindIn(const Assets& own, Runtime& runtime, std::string_view name)
{
    if (auto found = own.Find(name)) return found;
    if (const Assets* held = runtime.GetServices().Find<Assets>()) return held->Find(name);
    return nullptr;
}

// Lists the file's own names first, then the held ones that it does not also declare, so a shared
// name appears once. With "dusk" in the file and "dusk" and "night-sky" in the runtime, the result
// is "dusk", "night-sky".
template <typename Assets>
std::vector<std::string> NamesIn(const Assets& own, Runtime& runtime)
{
    std::vector<std::string> names = own.Names();
    if (const Assets* held = runtime.GetServices().Find<Assets>())
        for (std::string& name : held->Names())
            if (!own.Find(name)) names.push_back(std::move(name));
    return names;
}

// Reads the number as a double and checks it before narrowing. The bound of 3.0e38 lies just under
// the largest float, about 3.4e38, so the cast cannot overflow. `out` is written only on success.
// Zero passes, and a negative or non-finite value is reported at `key`.
bool ReadFiniteNotNegative(ReadContext& context, std::string_view key, float& out)
{
    double value = 0.0;
    if (!context.ReadMember(key, value)) return false;
    if (!std::isfinite(value) || value < 0.0 || value > 3.0e38)
        return context.FailAt(key, "expected a finite number >= 0, found " + ShortestNumber(value));
    out = static_cast<float>(value);
    return true;
}

// Clip names are the keys of a JSON object, so unlike materials and quests they get no check for
// duplicates here. The nested path steps make an error point at the exact clip, as in
// /audioClips/door-creak/length. Clips read before a failing one stay in `assets`.
bool ReadClips(ReadState& state, const LevelJson& json, LevelAssets& assets)
{
    PathStep at(state, "audioClips");
    ReadContext context(state, json);
    if (!json.is_object()) return context.Expected("an object of clips by name, {\"door-creak\": {\"length\": 1.5}}");
    for (auto it = json.begin(); it != json.end(); ++it)
    {
        PathStep clip(state, it.key());
        ReadContext entry(state, it.value());
        if (it.key().empty()) return entry.Fail("a clip's name may not be empty");
        if (!it.value().is_object()) return entry.Expected("an object with \"length\" (seconds)");
        if (!CheckKnownKeys(entry, {"length"})) return false;
        if (!it.value().contains("length")) return entry.Fail("missing \"length\" (seconds; 0 plays until stopped)");
        AudioClip made{it.key(), 0.0f};
        if (!ReadFiniteNotNegative(entry, "length", made.length)) return false;
        assets.clips.Add(std::move(made));
    }
    return true;
}

bool ReadMaterials(ReadState& state, const LevelJson& json, LevelAssets& assets)
{
    PathStep at(state, "materials");
    ReadContext context(state, json);
    if (!json.is_array()) return context.Expected("an array of material names");
    for (std::size_t i = 0; i < json.size(); ++i)
    {
        PathStep element(state, std::to_string(i));
        ReadContext entry(state, json[i]);
        if (!json[i].is_string()) return entry.Expected("a material's name");
        const std::string& name = json[i].get_ref<const std::string&>();
        if (name.empty()) return entry.Fail("a material's name may not be empty");
        // Looks only at this file's materials, so a name that the runtime holds from an earlier
        // level may be declared again, while the second "dusk" within one array is an error.
        if (assets.materials.Find(name)) return entry.Fail("\"" + name + "\" is already declared");
        assets.materials.Add(Material{name});
    }
    return true;
}

// Checks the whole quest before adding it, so a quest with a bad task list never enters `assets`.
// "tasks" may be left out, which gives a quest with no tasks.
bool ReadQuest(ReadContext& entry, LevelAssets& assets)
{
    if (!entry.Value().is_object()) return entry.Expected("an object with \"name\" and \"tasks\"");
    if (!CheckKnownKeys(entry, {"name", "tasks"})) return false;
    Quest quest;
    if (!entry.Value().contains("name")) return entry.Fail("missing \"name\"");
    if (!entry.ReadMember("name", quest.name)) return false;
    if (quest.name.empty()) return entry.FailAt("name", "a quest's name may not be empty");
    if (assets.quests.Find(quest.name)) return entry.FailAt("name", "another quest is already named \"" + quest.name + "\"");
    if (entry.Value().contains("tasks") && !entry.ReadMember("tasks", quest.tasks)) return false;
    for (std::size_t i = 0; i < quest.tasks.size(); ++i)
    {
        const std::string& id = quest.tasks[i];
        std::string problem;
        // Searches only the entries before `i`, so the error falls on the repetition and not on
        // the first use. For ["a", "b", "a"], i = 2 finds "a" at index 0 and the error points at
        // tasks/2; for i = 0 the range is empty and nothing can match.
        if (id.empty())
            problem = "a task's id may not be empty";
        else if (std::find(quest.tasks.begin(), quest.tasks.begin() + static_cast<std::ptrdiff_t>(i), id) !=
                 quest.tasks.begin() + static_cast<std::ptrdiff_t>(i))
            problem = "the task \"" + id + "\" is listed twice";
        if (problem.empty()) continue;
        PathStep tasks(entry.State(), "tasks");
        return entry.FailAt(std::to_string(i), problem);
    }
    assets.quests.Add(std::move(quest));
    return true;
}

bool ReadQuests(ReadState& state, const LevelJson& json, LevelAssets& assets)
{
    PathStep at(state, "quests");
    ReadContext context(state, json);
    if (!json.is_array()) return context.Expected("an array of quests, {\"name\": ..., \"tasks\": [...]}");
    for (std::size_t i = 0; i < json.size(); ++i)
    {
        PathStep element(state, std::to_string(i));
        ReadContext entry(state, json[i]);
        if (!ReadQuest(entry, assets)) return false;
    }
    return true;
}

// Both members are optional and stay unset in `assets` when absent, which lets the commit tell
// "not given" from a given 0.
bool ReadRenderSettings(ReadState& state, const LevelJson& json, LevelAssets& assets)
{
    PathStep at(state, "renderSettings");
    ReadContext context(state, json);
    if (!json.is_object()) return context.Expected("an object with \"skyMaterial\" and \"ambientIntensity\"");
    if (!CheckKnownKeys(context, {"skyMaterial", "ambientIntensity"})) return false;
    if (json.contains("skyMaterial"))
    {
        MaterialRef sky;
        if (!context.ReadMember("skyMaterial", sky)) return false;
        assets.sky = std::move(sky);
    }
    if (json.contains("ambientIntensity"))
    {
        float intensity = 0.0f;
        if (!ReadFiniteNotNegative(context, "ambientIntensity", intensity)) return false;
        assets.ambientIntensity = intensity;
    }
    return true;
}

} // namespace

AudioClips::Handle LevelAssets::FindClip(std::string_view name) const { return FindIn(clips, runtime, name); }
Materials::Handle LevelAssets::FindMaterial(std::string_view name) const { return FindIn(materials, runtime, name); }
Quests::Handle LevelAssets::FindQuest(std::string_view name) const { return FindIn(quests, runtime, name); }
std::vector<std::string> LevelAssets::MaterialNames() const { return NamesIn(materials, runtime); }
std::vector<std::string> LevelAssets::QuestNames() const { return NamesIn(quests, runtime); }
SettingsAssets::Handle LevelAssets::FindSettings(std::string_view name) const { return FindIn(settings, runtime, name); }
std::vector<std::string> LevelAssets::SettingsNames() const { return NamesIn(settings, runtime); }

// The order here is fixed, whatever order the file uses. Materials come before renderSettings
// because "skyMaterial" may name one of them, and the named assets come before "settings" for the
// same reason. After a failure `assets` still holds the sections already read, so it must not be
// committed.
bool ReadLevelAssets(ReadState& state, const LevelJson& root, LevelAssets& assets)
{
    if (const auto it = root.find("audioClips"); it != root.end() && !ReadClips(state, *it, assets)) return false;
    if (const auto it = root.find("materials"); it != root.end() && !ReadMaterials(state, *it, assets)) return false;
    if (const auto it = root.find("quests"); it != root.end() && !ReadQuests(state, *it, assets)) return false;
    if (const auto it = root.find("renderSettings"); it != root.end() && !ReadRenderSettings(state, *it, assets))
        return false;
    if (const auto it = root.find("settings"); it != root.end() && !ReadLevelSettings(state, *it, assets)) return false;
    if (const auto it = root.find("adsSdk"); it != root.end())
    {
        // Read into a local and moved over only on success, so a set optional means the section
        // was present and valid. The device, microphone and http sections below follow the same
        // pattern.
        SimulatedAdsSettings settings;
        if (!ReadAdsSdkSettings(state, *it, settings)) return false;
        assets.adsSdk = std::move(settings);
    }
    if (const auto it = root.find("device"); it != root.end())
    {
        LevelDevice device;
        if (!ReadLevelDevice(state, *it, device)) return false;
        assets.device = std::move(device);
    }
    if (const auto it = root.find("microphone"); it != root.end())
    {
        MicrophoneScript script;
        if (!ReadMicrophoneScript(state, *it, script)) return false;
        assets.microphone = std::move(script);
    }
    if (const auto it = root.find("http"); it != root.end())
    {
        ScriptedHttpSettings settings;
        if (!ReadHttpSettings(state, *it, settings)) return false;
        assets.http = std::move(settings);
    }
    return true;
}

// Call this once for each LevelAssets, after the whole level has been read: the ads, microphone
// and http settings are moved out, but their optionals stay engaged, so a second call would
// configure those services with moved-from values.
void CommitLevelAssets(LevelAssets& assets)
{
    Runtime& runtime = assets.runtime;
    // The handles the objects took are the ones added, so references and services agree.
    if (!assets.clips.All().empty())
        for (const auto& clip : assets.clips.All()) runtime.Service<AudioClips>().Add(clip);
    if (!assets.materials.All().empty())
        for (const auto& material : assets.materials.All()) runtime.Service<Materials>().Add(material);
    if (!assets.quests.All().empty())
        for (const auto& quest : assets.quests.All()) runtime.Service<Quests>().Add(quest);
    for (const auto& asset : assets.settings.All()) runtime.Service<SettingsAssets>().Add(asset);
    if (assets.sky || assets.ambientIntensity)
    {
        RenderSettings& render = runtime.Service<RenderSettings>();
        // SetSky takes both values together, so the one the level left out is filled in from the
        // current settings. A level that gives only "ambientIntensity": 0.5 keeps the sky material
        // already in place.
        render.SetSky(assets.sky ? *assets.sky : render.SkyMaterial(),
                      assets.ambientIntensity ? *assets.ambientIntensity : render.AmbientIntensity());
    }
    // Settings only: the SDK itself is made when the game first asks for it.
    if (assets.adsSdk) runtime.Service<AdsSdkHost>().Configure(std::move(*assets.adsSdk));
    if (assets.device) CommitLevelDevice(runtime, *assets.device);
    if (assets.microphone) runtime.Service<Microphone>().Configure(std::move(*assets.microphone));
    // Answers only: the client itself is made when the game first makes a request.
    if (assets.http) runtime.Service<HttpService>().Configure(std::move(*assets.http));
}

} // namespace vigil
