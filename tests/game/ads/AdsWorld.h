/*
 * Builds the surroundings an ads controller needs before a test adds one: a recorded log, a
 * preferences store, the fake SDK and a settings group holding one asset per ad format. Tests
 * change the shared settings, call Controller, then steer the ads through the sdk pointer and read
 * the outcome from the log, the counters or the store. The store and the SDK are in place by the
 * time a test body starts.
 */
#pragma once
// A scene with an ads controller on a hand-driven SDK, a prefs store in a file of its own, and the
// settings assets a test fills in.
#include "FakeAdsSdk.h"

#include "game/ads/Orv_AdsGroupController.h"
#include "platform/ads/AdsSdkHost.h"
#include "platform/app/Log.h"
#include "platform/app/PrefsStore.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace vigil::game::testing_support
{

struct AdsWorld : ::testing::Test
{
    // The process id and the test name together keep tests that run side by side from sharing
    // stored preferences.
    std::filesystem::path prefsFile = std::filesystem::temp_directory_path() /
                                      ("vigil-ads-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    Runtime runtime{1};
    RecordingLogSink log;
    // Points into the SDK that the host owns; it is not deleted here.
    FakeAdsSdk* sdk = nullptr;
    std::shared_ptr<Orv_AdsGroupSettings> group = std::make_shared<Orv_AdsGroupSettings>();
    std::shared_ptr<OrvAdsSettings> banner = std::make_shared<OrvAdsSettings>();
    std::shared_ptr<OrvAdsSettings> interstitial = std::make_shared<OrvAdsSettings>();
    std::shared_ptr<OrvAdsSettings> rewarded = std::make_shared<OrvAdsSettings>();
    std::shared_ptr<OrvAdsSettings> rewardedInterstitial = std::make_shared<OrvAdsSettings>();
    std::shared_ptr<OrvAdsSettings> appOpen = std::make_shared<OrvAdsSettings>();
    SceneObject& adsObject = runtime.GetScene().CreateObject("Ads");

    AdsWorld()
    {
        // A file left by an earlier process with the same id would otherwise supply old
        // preferences.
        std::filesystem::remove(prefsFile);
        runtime.GetLog().SetSink(&log);
        runtime.GetServices().Emplace<PrefsStore>(prefsFile, runtime.GetLog());
        auto fake = std::make_unique<FakeAdsSdk>();
        // The plain pointer has to be taken before the move, which leaves the unique pointer
        // empty.
        sdk = fake.get();
        runtime.Service<AdsSdkHost>().Install(std::move(fake));
        group->bannerSettings = SettingsRef<OrvAdsSettings>(banner);
        group->interstitialSettings = SettingsRef<OrvAdsSettings>(interstitial);
        group->rewardedSettings = SettingsRef<OrvAdsSettings>(rewarded);
        group->rewardedInterstitialSettings = SettingsRef<OrvAdsSettings>(rewardedInterstitial);
        group->appOpenSettings = SettingsRef<OrvAdsSettings>(appOpen);
        rewardedInterstitial->enableRewardedInterstitialAd = true;
        appOpen->enableAppOpenAd = true;
    }
    ~AdsWorld() override
    {
        // The log sink is declared after the runtime and so is destroyed before it. Detaching it
        // here keeps the runtime from logging into a dead object while it shuts down.
        runtime.GetLog().SetSink(nullptr);
        std::filesystem::remove(prefsFile);
    }

    // A controller on the ads object, with the group unless told otherwise; started by one frame.
    Orv_AdsGroupController& Controller(bool withGroup = true)
    {
        auto& controller = adsObject.AddComponent<Orv_AdsGroupController>();
        if (withGroup)
            controller.adsGroupSettings = SettingsRef<Orv_AdsGroupSettings>(group);
        return controller;
    }
    PrefsStore& Prefs() { return *runtime.GetServices().Find<PrefsStore>(); }
    // Writes straight to the store and goes around the controller, so a test can set up values the
    // controller would not write itself and no ad is touched by the change.
    void StorePreference(std::int32_t value)
    {
        Prefs().SetInt(Orv_AdsGroupController::DEFAULT_PREFERENCE_KEY, value);
    }
    // Counts the invocations of a callback list.
    static void Count(SceneCallback& list, int& counter)
    {
        // The counter is captured by reference and must live as long as the list can still be
        // invoked.
        list.Add([&counter] { ++counter; });
    }
    // Compares the whole text and ignores the level, so a part of a message does not match.
    bool Logged(const std::string& text) const
    {
        for (const auto& e : log.Entries())
            if (e.text == text)
                return true;
        return false;
    }
};

} // namespace vigil::game::testing_support
