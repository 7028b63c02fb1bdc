#pragma once
// Where the game finds its advertising SDK: a runtime service.
//
//   runtime.Service<AdsSdkHost>().Install(std::make_unique<MyRealSdk>(...)); // a game with a real SDK
//   AdsSdk& sdk = runtime.Service<AdsSdkHost>().Sdk();                       // the game's ad controller
//
// With nothing installed, the first Sdk() makes a SimulatedAdsSdk with the simulated settings: the
// level's "adsSdk" section (the level loader hands it over with Configure), else the defaults. So
// `vigil run` and the tests play ads with no option at all, and a level without ads, which never asks
// for the SDK, gets no SDK, no trace of one and no draw from the runtime's generator.
#include "platform/ads/AdsSdk.h"
#include "platform/ads/SimulatedAdsSdk.h"

#include <memory>

namespace vigil
{

class Runtime;

class AdsSdkHost
{
public:
    explicit AdsSdkHost(Runtime& runtime) : m_Runtime(runtime) {}
    AdsSdkHost(const AdsSdkHost&) = delete;
    AdsSdkHost& operator=(const AdsSdkHost&) = delete;
    ~AdsSdkHost();

    // The installed SDK; the simulated one, made now, when none is.
    AdsSdk& Sdk();
    // Puts in the game's SDK in place of whatever was there (which is destroyed: the views and ads it
    // made raise nothing more). Null goes back to the simulated default at the next Sdk().
    void Install(std::unique_ptr<AdsSdk> sdk);
    // Whether an SDK is there now (installed, or simulated and already made).
    bool HasSdk() const { return m_Sdk != nullptr; }
    // The simulated SDK when that is the one there, else null; never makes one.
    SimulatedAdsSdk* Simulated() const { return m_Simulated; }

    // The settings of the simulated SDK: those it is made with, and it takes them at once when it is
    // already there (a real SDK installed ignores them).
    void Configure(SimulatedAdsSettings settings);
    const SimulatedAdsSettings& SimulatedSettings() const { return m_Settings; }

private:
    Runtime& m_Runtime;
    SimulatedAdsSettings m_Settings;
    std::unique_ptr<AdsSdk> m_Sdk;
    SimulatedAdsSdk* m_Simulated = nullptr; // m_Sdk when it is the simulated one
};

} // namespace vigil
