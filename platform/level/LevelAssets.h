#pragma once
// The named assets a level file declares before its objects, and how the sky starts:
//
//   "audioClips": {"door-creak": {"length": 1.5}},
//   "materials": ["night-sky", "dusk"],
//   "quests": [{"name": "Find the key", "tasks": ["open-door", "take-key"]}],
//   "renderSettings": {"skyMaterial": "dusk", "ambientIntensity": 1},
//   "settings": {"AdsBanner": {"type": "BannerSettings", "m_Group": "AdsGroup"}, "AdsGroup": {...}},
//   "adsSdk": {"fillRate": 0.8, "outcomes": {"rewarded": ["loaded", "noFill"]}},
//   "device": {"model": "Pixel 7", "reachability": "none"},
//   "microphone": {"devices": ["Headset Mic"], "segments": [{"t": 0, "kind": "silence"}]},
//   "http": {"responses": [{"url": "https://example.test/version.txt", "status": 200, "body": "1.2.0\n"}]}
//
// They are read first, so that the objects' settings can name them (a reference looks among the
// file's own, then among those the runtime already holds from an earlier level). They reach the
// runtime's AudioClips, Materials, Quests, RenderSettings, SettingsAssets, AdsSdkHost (the
// simulated ads SDK's settings, see LevelAds.h) and HttpService (the scripted answers, see
// LevelHttp.h) only when the whole level loads. Settings assets may name one another in any order,
// but not objects: they are read before any.
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/audio/AudioClip.h"
#include "platform/level/LevelDevice.h"
#include "platform/audio/capture/TimelineCapture.h"
#include "platform/level/ReadContext.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/render/RenderSettings.h"
#include "platform/scripting/QuestJournal.h"
#include "platform/scripting/SettingsAsset.h"

#include <optional>
#include <string>
#include <vector>

namespace vigil
{

class Runtime;
class TypeRegistry;

struct LevelAssets
{
    explicit LevelAssets(Runtime& runtime_) : runtime(runtime_) {}

    Runtime& runtime;
    AudioClips clips; // the file's own
    Materials materials;
    Quests quests;
    SettingsAssets settings;
    std::optional<MaterialRef> sky;
    std::optional<float> ambientIntensity;
    std::optional<SimulatedAdsSettings> adsSdk; // the defaults with what the file's "adsSdk" sets
    std::optional<LevelDevice> device;          // what the file's "device" sets (LevelDevice.h)
    std::optional<MicrophoneScript> microphone;  // the file's "microphone" (LevelMicrophone.h)
    std::optional<ScriptedHttpSettings> http;   // the file's "http" answers

    AudioClips::Handle FindClip(std::string_view name) const;
    Materials::Handle FindMaterial(std::string_view name) const;
    Quests::Handle FindQuest(std::string_view name) const;
    SettingsAssets::Handle FindSettings(std::string_view name) const;
    // Every name a reference of the kind could take, for messages.
    std::vector<std::string> MaterialNames() const;
    std::vector<std::string> QuestNames() const;
    std::vector<std::string> SettingsNames() const;
};

// The top-level keys read here.
extern const std::vector<std::string> LEVEL_ASSET_KEYS;

// Reads the sections of `root` that are present; on failure reports through the state.
bool ReadLevelAssets(ReadState& state, const LevelJson& root, LevelAssets& assets);
// The "settings" section (LevelSettings.cpp).
bool ReadLevelSettings(ReadState& state, const LevelJson& json, LevelAssets& assets);
// Hands the assets to the runtime's services, sets the sky, configures the simulated ads SDK and
// the scripted HTTP answers.
void CommitLevelAssets(LevelAssets& assets);

// Readers of AudioClipRef, MaterialRef and QuestRef settings, the material sources, QuestMatch,
// the QuestJournal and its operations, and the timeline actions "activateQuest", "deactivateQuest",
// "completeTask", "setSky" and "setFocus".
void RegisterAssetTypes(TypeRegistry& registry);

} // namespace vigil
