/*
 * Implements the script conditions and instructions that act on an ads controller. They form two
 * families: the preference nodes evaluate an ObjectSource and report a missing controller as an
 * error with a bracketed prefix, while the format nodes hold a direct object reference and report
 * it as a warning. Both reach the controller through a FindController overload, and an instruction
 * that gets null back does nothing more. The user id node is the exception: it copies a text into
 * a target and needs no controller. No Run body awaits anything, so each finishes in one go.
 */
#include "game/ads/AdNodes.h"

#include "game/ads/AdsPreferences.h"
#include "game/ads/Orv_AdsGroupController.h"
#include "platform/app/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/BuiltinSources.h"

#include <string>

namespace vigil::game
{

namespace
{

constexpr const char* CONDITION_PREFIX = "[ORV Ads Condition] ";
constexpr const char* INSTRUCTION_PREFIX = "[ORV Ads Instruction] ";

// Arguments without a runtime have no log to write to, so the line is dropped.
void Info(const ScriptArgs& args, const std::string& line)
{
    if (Runtime* runtime = args.GetRuntime())
        runtime->GetLog().Info(line);
}

// The controller on the object the source names, or null after logging why there is none.
Orv_AdsGroupController* FindController(const ObjectSource& source, const ScriptArgs& args, const char* prefix)
{
    Runtime* runtime = args.GetRuntime();
    SceneObject* object = source.Get(args);
    if (object == nullptr)
    {
        // Without a runtime the failure is silent, but the caller still gets null.
        if (runtime != nullptr)
            runtime->GetLog().Error(std::string(prefix) + "Ads controller object is not assigned.");
        return nullptr;
    }
    auto* controller = object->GetComponent<Orv_AdsGroupController>();
    if (controller == nullptr && runtime != nullptr)
        runtime->GetLog().Error(std::string(prefix) + "Orv_AdsGroupController component not found on " + object->GetName());
    return controller;
}

// Whether the format family's warning of a missing controller names the referenced object as its
// context: the show nodes do, the banner's load and destroy do not.
enum class Context
{
    None,
    Referenced,
};

// The format family: the controller on the referenced object, or null after a warning.
Orv_AdsGroupController* FindController(const Ref<SceneObject>& reference, const ScriptArgs& args, Context context)
{
    Runtime* runtime = args.GetRuntime();
    SceneObject* object = reference.Get();
    if (object == nullptr)
    {
        if (runtime != nullptr)
            runtime->GetLog().Warning("Orv_AdsGroupController nesnesi atanmamış!");
        return nullptr;
    }
    auto* controller = object->GetComponent<Orv_AdsGroupController>();
    // The warning carries the object itself only for Context::Referenced; with Context::None the
    // second argument is null and the text stands alone.
    if (controller == nullptr && runtime != nullptr)
        runtime->GetLog().Warning("Orv_AdsGroupController component'i bulunamadı!", context == Context::Referenced ? object : nullptr);
    return controller;
}

// The format family's one step: the operation on the referenced object's controller, if there is one.
void CallController(const Ref<SceneObject>& reference, const ScriptArgs& args, Context context,
                    void (Orv_AdsGroupController::*operation)())
{
    // The operation is a pointer to a member taking no arguments, so one helper serves each node
    // that makes a single controller call.
    if (Orv_AdsGroupController* controller = FindController(reference, args, context))
        (controller->*operation)();
}

} // namespace

AdsPreferenceNode::AdsPreferenceNode() : m_AdsController(ObjectReference(nullptr)) {}

bool ConditionAdsEnabled::Check(const ScriptArgs& args) const
{
    const Orv_AdsGroupController* controller = FindController(m_AdsController, args, CONDITION_PREFIX);
    // A missing controller counts as ads off, so the branch behind this condition is not taken.
    return controller != nullptr && controller->AreAdsEnabled();
}

bool ConditionUserAdsPreference::Check(const ScriptArgs& args) const
{
    const Orv_AdsGroupController* controller = FindController(m_AdsController, args, CONDITION_PREFIX);
    // The opposite default to ConditionAdsEnabled: with no object assigned, that condition is
    // false and this one is true, matching a preference that reads as on until something stores
    // another value.
    if (controller == nullptr)
        return true;
    // Looks at the player's stored choice alone, under the key the controller is set up with. An
    // absent key reads as 1 and gives true; a stored 0 or 2 gives false.
    return ReadPreferenceValue(controller->GetRuntime(), controller->userAdsPreferenceKey) == 1;
}

// args is taken by value so that the coroutine frame owns a copy and does not depend on the
// caller's. The node is reached through this and has to outlive the task.
Task InstructionAdsDisable::Run(ScriptArgs args)
{
    if (Orv_AdsGroupController* controller = FindController(m_AdsController, args, INSTRUCTION_PREFIX))
    {
        controller->SetUserAdsPreference(false);
        Info(args, std::string(INSTRUCTION_PREFIX) + "Ads disabled and active ads destroyed");
    }
    // The co_return is what makes this body a coroutine; without it the function would have to
    // build and return a Task itself.
    co_return;
}

Task InstructionAdsEnable::Run(ScriptArgs args)
{
    if (Orv_AdsGroupController* controller = FindController(m_AdsController, args, INSTRUCTION_PREFIX))
    {
        controller->SetUserAdsPreference(true);
        Info(args, std::string(INSTRUCTION_PREFIX) + "Ads enabled");
    }
    co_return;
}

// A node whose value is never set switches ads on.
InstructionAdsSetEnabled::InstructionAdsSetEnabled() : m_Enabled(ConstantBool(true)) {}

Task InstructionAdsSetEnabled::Run(ScriptArgs args)
{
    if (Orv_AdsGroupController* controller = FindController(m_AdsController, args, INSTRUCTION_PREFIX))
    {
        // Evaluated once, and only after a controller was found, so the stored value and the
        // logged word cannot differ.
        const bool enabled = m_Enabled.Get(args);
        controller->SetUserAdsPreference(enabled);
        Info(args, std::string(INSTRUCTION_PREFIX) + "Ads " + (enabled ? "enabled" : "disabled") + " by user preference");
    }
    co_return;
}

Task InstructionAdsToggle::Run(ScriptArgs args)
{
    if (Orv_AdsGroupController* controller = FindController(m_AdsController, args, INSTRUCTION_PREFIX))
    {
        // Read before the write, because the new state is the inverse of this one. A stored 1 or
        // an absent key gives wasOn = true, so false is written and "disabled" logged; a stored 0
        // leads to true and "enabled".
        const bool wasOn = ReadPreferenceValue(controller->GetRuntime(), controller->userAdsPreferenceKey) == 1;
        controller->SetUserAdsPreference(!wasOn);
        Info(args, std::string(INSTRUCTION_PREFIX) + "Ads toggled to " + (wasOn ? "disabled" : "enabled"));
    }
    co_return;
}

Task InstructionDestroyBannerAd::Run(ScriptArgs args)
{
    CallController(orvAdsGroupControllerObject, args, Context::None, &Orv_AdsGroupController::DestroyBannerAd);
    co_return;
}

Task InstructionLoadBannerAd::Run(ScriptArgs args)
{
    CallController(orvAdsGroupControllerObject, args, Context::None, &Orv_AdsGroupController::LoadBannerAd);
    co_return;
}

// Two calls on one controller, so it does its own lookup instead of using CallController twice,
// which would also warn twice when the controller is missing.
Task InstructionShowBannerAd::Run(ScriptArgs args)
{
    // Always a fresh banner at the bottom, then shown.
    if (Orv_AdsGroupController* controller = FindController(orvAdsGroupControllerObject, args, Context::Referenced))
    {
        controller->LoadBannerAd();
        controller->ShowBannerAd();
    }
    co_return;
}

Task InstructionShowInterstitialAd::Run(ScriptArgs args)
{
    // This node and the rewarded one keep their reference in adsControllerObject; the other format
    // nodes use orvAdsGroupControllerObject.
    CallController(adsControllerObject, args, Context::Referenced, &Orv_AdsGroupController::ShowInterstitialAd);
    co_return;
}

Task InstructionShowRewardedAd::Run(ScriptArgs args)
{
    CallController(adsControllerObject, args, Context::Referenced, &Orv_AdsGroupController::ShowRewardedAd);
    co_return;
}

Task InstructionShowRewardedInterstitialAd::Run(ScriptArgs args)
{
    CallController(orvAdsGroupControllerObject, args, Context::Referenced, &Orv_AdsGroupController::ShowRewardedInterstitialAd);
    co_return;
}

Task InstructionShowAppOpenAd::Run(ScriptArgs args)
{
    CallController(orvAdsGroupControllerObject, args, Context::Referenced, &Orv_AdsGroupController::ShowAppOpenAd);
    co_return;
}

Task InstructionShowNativeAd::Run(ScriptArgs args)
{
    CallController(orvAdsGroupControllerObject, args, Context::Referenced, &Orv_AdsGroupController::ShowNativeAd);
    co_return;
}

InstructionSetAdUserId::InstructionSetAdUserId() : userId(ConstantText("")), setTarget(TextTarget::Make<SetStringNone>()) {}

Task InstructionSetAdUserId::Run(ScriptArgs args)
{
    // Held in a local so that the target and the log get the same text, even if the source would
    // read differently after the target is set.
    const std::string id = userId.Get(args);
    setTarget.Set(args, id);
    Info(args, "Ad User Id set: " + id);
    co_return;
}

} // namespace vigil::game
