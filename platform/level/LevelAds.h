#pragma once
// The level's part in the simulated advertising SDK (platform/ads/SimulatedAdsSdk.h):
//
//   "adsSdk": {"initLatency": 0.2, "loadLatency": 0.5, "showLatency": 0.1, "fillRate": 0.8,
//              "openSeconds": 3, "clickChance": 0, "reward": {"type": "coins", "amount": 10},
//              "outcomes": {"rewarded": ["loaded", {"noFill": "No fill"}, {"closeAfter": 2},
//                                        {"reward": {"type": "gems", "amount": 2.5}}]}}
//
// read with the other top-level assets (LevelAssets.h) and handed to the runtime's AdsSdkHost when
// the whole level loads; and the timeline's actions that stand for a game using the SDK
// ("adsInitialize", "adLoad", "adShow", "adDestroy"), so that a level alone can play ads.
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/level/ReadContext.h"

namespace vigil
{

class TypeRegistry;

// Reads the section at `json` (the value of "adsSdk") over `settings`, which keep what it leaves
// out; on failure reports through the state (the pointer is at /adsSdk) and returns false.
bool ReadAdsSdkSettings(ReadState& state, const LevelJson& json, SimulatedAdsSettings& settings);

// The timeline actions "adsInitialize", "adLoad", "adShow" and "adDestroy".
void RegisterAdsTimelineActions(TypeRegistry& registry);

} // namespace vigil
