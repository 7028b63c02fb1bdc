/*
 * Binds the ad classes to the names that level files use for them. RegisterAdsTypes hands one
 * registry to five helpers, which add the settings, the controller, the pacing manager, the panels
 * and the script nodes. Component operations become small lambdas that unpack the file's values
 * and call a member. The strings are the file format: a C++ member can be renamed freely, but a
 * changed string no longer matches the files that use it.
 */
#include "game/ads/AdsTypes.h"

#include "game/ads/AdNodes.h"
#include "game/ads/AdsSettingsUI.h"
#include "game/ads/AudioSettingsApplier.h"
#include "game/ads/GameAdsManager.h"
#include "game/ads/Orv_AdsGroupController.h"
#include "game/ads/OrvAdsSettings.h"
#include "game/ads/SimpleSettingsPanel.h"
#include "platform/level/ReadContext.h"
#include "platform/level/Timeline.h"
#include "platform/level/TimelineActions.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"

#include <memory>
#include <vector>

namespace vigil::game
{

namespace
{

using Args = const std::vector<VariableValue>&;

// The level's end as the scene would report it: the manager on the named object, else the first.
class CompleteLevel final : public TimelineAction
{
public:
    // Whether an object was given is fixed here, because later an empty m_Object could mean either
    // that none was named or that the named one is gone.
    explicit CompleteLevel(Ref<SceneObject> object) : m_Object(object), m_Named(object.Get() != nullptr) {}
    void Run(Runtime& runtime, double t) override
    {
        // Resolved when the action fires, not when it is read. A named object that no longer
        // resolves gives null and does not fall back to another manager; only an unnamed action
        // searches the scene.
        GameAdsManager* manager = m_Named ? (m_Object.Get() != nullptr ? m_Object->GetComponent<GameAdsManager>() : nullptr)
                                          : runtime.GetScene().FindComponent<GameAdsManager>();
        // Traced before the null check, so the step is recorded even with no manager to receive
        // it, and before OnLevelCompleted, so it precedes whatever that call traces.
        TraceTimeline(runtime, manager != nullptr ? &manager->GetObject() : nullptr,
                      TraceActions::CompleteLevel, t, {});
        if (manager == nullptr)
        {
            runtime.GetLog().Warning("completeLevel: no GameAdsManager to tell");
            return;
        }
        manager->OnLevelCompleted();
    }

private:
    Ref<SceneObject> m_Object;
    bool m_Named;
};

// Registers operations that take no arguments. T has to be written out at the call, since nested
// braces give the compiler nothing to deduce it from.
template <typename T>
void Calls(TypeRegistry& r, std::initializer_list<std::pair<const char*, void (T::*)()>> operations)
{
    // The init-capture copies the member pointer into the lambda, which outlives the initializer
    // list. It also avoids capturing a structured binding directly, which C++ allows only from
    // C++20 on.
    for (const auto& [name, member] : operations)
        r.Operation<T>(name, {}, [member = member](T& component, Args) { (component.*member)(); });
}

void RegisterSettings(TypeRegistry& r)
{
    // Pairs the file's spelling with the enumerator; a new BannerType needs a pair here to get a
    // name.
    r.Enum<OrvAdsSettings::BannerType>({{"Banner", OrvAdsSettings::BannerType::Banner},
                                        {"LargeBanner", OrvAdsSettings::BannerType::LargeBanner},
                                        {"AdaptiveBanner", OrvAdsSettings::BannerType::AdaptiveBanner},
                                        {"MediumRectangle", OrvAdsSettings::BannerType::MediumRectangle}});
    r.Settings<OrvAdsSettings>("OrvAdsSettings");
    r.Settings<Orv_AdsGroupSettings>("Orv_AdsGroupSettings");
}

void RegisterController(TypeRegistry& r)
{
    using C = Orv_AdsGroupController;
    // The script nodes look the controller up with GetComponent on one object, so a second one
    // there would make their choice ambiguous.
    r.Component<C>("Orv_AdsGroupController", ComponentRule::OnePerObject);
    Calls<C>(r, {{"InitializeAds", &C::InitializeAds},
                 {"DestroyAllAds", &C::DestroyAllAds},
                 {"ShowBannerAd", &C::ShowBannerAd},
                 {"LoadBannerAd", &C::LoadBannerAd},
                 {"DestroyBannerAd", &C::DestroyBannerAd},
                 {"LoadInterstitialAd", &C::LoadInterstitialAd},
                 {"ShowInterstitialAd", &C::ShowInterstitialAd},
                 {"LoadRewardedAd", &C::LoadRewardedAd},
                 {"ShowRewardedAd", &C::ShowRewardedAd},
                 {"LoadRewardedInterstitialAd", &C::LoadRewardedInterstitialAd},
                 {"ShowRewardedInterstitialAd", &C::ShowRewardedInterstitialAd},
                 {"LoadAppOpenAd", &C::LoadAppOpenAd},
                 {"ShowAppOpenAd", &C::ShowAppOpenAd},
                 {"ShowNativeAd", &C::ShowNativeAd},
                 {"DestroyNativeAd", &C::DestroyNativeAd}});
    // The declared argument list and the lambda must change together: args[0] relies on one
    // argument being present, and std::get throws if the value holds something other than a bool.
    r.Operation<C>("SetUserAdsPreference", {OperationArg::Bool},
                   [](C& c, Args args) { c.SetUserAdsPreference(std::get<bool>(args[0])); });
}

void RegisterPacing(TypeRegistry& r)
{
    using M = GameAdsManager;
    r.Component<M>("GameAdsManager", ComponentRule::OnePerObject);
    Calls<M>(r, {{"ShowBanner", &M::ShowBanner},
                 {"HideBanner", &M::HideBanner},
                 {"OnLevelCompleted", &M::OnLevelCompleted},
                 {"ShowInterstitial", &M::ShowInterstitial},
                 {"ReloadAllAds", &M::ReloadAllAds},
                 {"PrintAdsStatus", &M::PrintAdsStatus}});
    // A number goes through VariableAsNumber instead of std::get and is then narrowed to the float
    // the member takes, so 2.5 arrives exactly while 0.1 is rounded to the nearest float.
    r.Operation<M>("ShowInterstitialWithDelay", {OperationArg::Number},
                   [](M& m, Args args) { m.ShowInterstitialWithDelay(static_cast<float>(VariableAsNumber(args[0]))); });
    // From a file the reward action is the controller's reward list, wired in the scene.
    r.Operation<M>("ShowRewardedAd", {}, [](M& m, Args) { m.ShowRewardedAd({}); });
    r.Operation<M>("OnUserAdsSettingChanged", {OperationArg::Bool},
                   [](M& m, Args args) { m.OnUserAdsSettingChanged(std::get<bool>(args[0])); });

    // Reads the action's one optional member. On success it fills action and returns true; each
    // failure returns before action is touched.
    r.Timeline().Add("completeLevel", {"object"}, [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
        Ref<SceneObject> object;
        if (context.Value().contains("object"))
        {
            // Runs only when the member is present. Left out, object stays empty, which
            // CompleteLevel takes as "use the first manager in the scene".
            if (!context.ReadMember("object", object)) return false;
            // An explicit null is refused because it would give the same empty reference as
            // leaving the member out, and so silently pick some other manager.
            if (!object) return context.FailAt("object", "expected the name of an object, found null");
            // Checked while reading, so a wrong name is reported at its place in the file instead
            // of as a warning when the action fires. The object must already have its manager by
            // then.
            if (object->GetComponent<GameAdsManager>() == nullptr)
                return context.FailAt("object", "\"" + object->GetName() + "\" has no GameAdsManager");
        }
        action = std::make_unique<CompleteLevel>(object);
        return true;
    });
}

void RegisterPanels(TypeRegistry& r)
{
    using U = AdsSettingsUI;
    r.Component<U>("AdsSettingsUI");
    Calls<U>(r, {{"ResetToDefault", &U::ResetToDefault}, {"CheckCurrentAdStatus", &U::CheckCurrentAdStatus}});
    // Takes the new state as its argument, so a file has to supply the bool that a toggle would
    // otherwise pass.
    r.Operation<U>("OnAdsToggleChanged", {OperationArg::Bool},
                   [](U& u, Args args) { u.OnAdsToggleChanged(std::get<bool>(args[0])); });

    using P = SimpleSettingsPanel;
    r.Component<P>("SimpleSettingsPanel");
    Calls<P>(r, {{"OpenSettings", &P::OpenSettings},
                 {"CloseSettings", &P::CloseSettings},
                 {"ResetToDefaults", &P::ResetToDefaults},
                 {"ShowAdStatus", &P::ShowAdStatus}});

    using A = AudioSettingsApplier;
    r.Component<A>("AudioSettingsApplier");
    Calls<A>(r, {{"ApplyStoredSettings", &A::ApplyStoredSettings}});
}

// The first template argument is the node family and the second the class built for the name. Each
// string repeats its class name, and a new ad node needs a line here before a file can name it.
void RegisterNodes(TypeRegistry& r)
{
    r.Kind<ConditionNode, ConditionAdsEnabled>("ConditionAdsEnabled");
    r.Kind<ConditionNode, ConditionUserAdsPreference>("ConditionUserAdsPreference");
    r.Kind<InstructionNode, InstructionAdsDisable>("InstructionAdsDisable");
    r.Kind<InstructionNode, InstructionAdsEnable>("InstructionAdsEnable");
    r.Kind<InstructionNode, InstructionAdsSetEnabled>("InstructionAdsSetEnabled");
    r.Kind<InstructionNode, InstructionAdsToggle>("InstructionAdsToggle");
    r.Kind<InstructionNode, InstructionDestroyBannerAd>("InstructionDestroyBannerAd");
    r.Kind<InstructionNode, InstructionLoadBannerAd>("InstructionLoadBannerAd");
    r.Kind<InstructionNode, InstructionShowBannerAd>("InstructionShowBannerAd");
    r.Kind<InstructionNode, InstructionShowInterstitialAd>("InstructionShowInterstitialAd");
    r.Kind<InstructionNode, InstructionShowRewardedAd>("InstructionShowRewardedAd");
    r.Kind<InstructionNode, InstructionShowRewardedInterstitialAd>("InstructionShowRewardedInterstitialAd");
    r.Kind<InstructionNode, InstructionShowAppOpenAd>("InstructionShowAppOpenAd");
    r.Kind<InstructionNode, InstructionShowNativeAd>("InstructionShowNativeAd");
    r.Kind<InstructionNode, InstructionSetAdUserId>("InstructionSetAdUserId");
}

} // namespace

// The registered lambdas capture at most a member pointer, so no local of these helpers has to
// outlive the call.
void RegisterAdsTypes(TypeRegistry& registry)
{
    RegisterSettings(registry);
    RegisterController(registry);
    RegisterPacing(registry);
    RegisterPanels(registry);
    RegisterNodes(registry);
}

} // namespace vigil::game
