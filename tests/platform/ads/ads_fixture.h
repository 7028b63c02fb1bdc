#pragma once
// A runtime with the simulated ads SDK, a record of every callback the test saw (what, when, on which
// thread, whether inside the frame loop's drain) and of the SDK's trace lines.
#include "platform/ads/AdsSdkHost.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "support/TraceLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vigil::test
{

inline constexpr double FRAME = 1.0 / 60.0;

struct Seen
{
    std::string what;
    double time = 0.0; // unscaled
    std::uint64_t frame = 0;
    std::thread::id thread;
    bool draining = false;
};

class AdsTest : public ::testing::Test
{
protected:
    explicit AdsTest(std::uint64_t seed = 11) : runtime(seed)
    {
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            if (e.event.rfind("AdsSdk", 0) == 0)
                trace.push_back(TraceLine(e));
        });
    }

    SimulatedAdsSdk& Sdk()
    {
        runtime.Service<AdsSdkHost>().Sdk();
        return *runtime.Service<AdsSdkHost>().Simulated();
    }
    SimulatedAdsSdk& Sdk(SimulatedAdsSettings settings)
    {
        runtime.Service<AdsSdkHost>().Configure(std::move(settings));
        return Sdk();
    }

    void Note(const std::string& what)
    {
        seen.push_back({what, runtime.GetTime().GetUnscaledTime(), runtime.GetTime().GetFrameCount(),
                        std::this_thread::get_id(), runtime.GetMainThread().IsDraining()});
    }
    // Every event of the ad goes to Note as "<name> <event>".
    void Watch(FullScreenAd& ad, const std::string& name)
    {
        ad.OnAdFullScreenContentOpened.Add([this, name] { Note(name + " opened"); });
        ad.OnAdFullScreenContentFailed.Add([this, name](const AdError& e) { Note(name + " showFailed " + e.GetMessage()); });
        ad.OnAdFullScreenContentClosed.Add([this, name] { Note(name + " closed"); });
        ad.OnAdClicked.Add([this, name] { Note(name + " clicked"); });
    }
    void Watch(BannerView& banner, const std::string& name)
    {
        banner.OnBannerAdLoaded.Add([this, name] { Note(name + " loaded"); });
        banner.OnBannerAdLoadFailed.Add([this, name](const AdError& e) { Note(name + " loadFailed " + e.GetMessage()); });
        banner.OnAdClicked.Add([this, name] { Note(name + " clicked"); });
    }
    // A reward callback that notes "<name> reward <type> <amount>".
    std::function<void(const AdReward&)> Rewarded(const std::string& name)
    {
        return [this, name](const AdReward& r) {
            char amount[32];
            std::snprintf(amount, sizeof amount, "%g", r.amount);
            Note(name + " reward " + r.type + " " + amount);
        };
    }
    // Loads an ad of the format; the ad (or null) lands in *out, the completion is noted as
    // "<name> loaded" or "<name> loadFailed <message>". Without a unit, the format's test unit.
    void LoadInto(AdFormat format, std::shared_ptr<FullScreenAd>* out, const std::string& name,
                  std::optional<std::string> unit = std::nullopt)
    {
        SimulatedAdsSdk& sdk = Sdk();
        sdk.Load(format, unit ? *unit : sdk.TestUnit(format), AdRequest{}, [this, out, name](std::shared_ptr<FullScreenAd> ad, const AdError* error) {
            if (ad)
            {
                Note(name + " loaded");
                Watch(*ad, name);
            }
            else
                Note(name + " loadFailed " + (error != nullptr ? error->GetMessage() : std::string("(no error)")));
            if (out != nullptr)
                *out = std::move(ad);
        });
    }

    void RunFor(double seconds)
    {
        const auto frames = static_cast<long long>(std::llround(seconds / FRAME));
        for (long long i = 0; i < frames; ++i)
            runtime.Advance(FRAME);
    }
    double Now() const { return runtime.GetTime().GetUnscaledTime(); }

    // The unscaled time of the first callback noted as `what`, or -1.
    double TimeOf(const std::string& what) const
    {
        for (const Seen& s : seen)
            if (s.what == what)
                return s.time;
        return -1.0;
    }
    // What was noted, in order, those starting with `prefix` only.
    std::vector<std::string> Story(const std::string& prefix = "") const
    {
        std::vector<std::string> out;
        for (const Seen& s : seen)
            if (s.what.rfind(prefix, 0) == 0)
                out.push_back(s.what);
        return out;
    }

    Runtime runtime;
    std::vector<Seen> seen;
    std::vector<std::string> trace;
};

} // namespace vigil::test
