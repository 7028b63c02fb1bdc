/*
 * Declares the scripting nodes as small classes that pair a node base with the fields a designer
 * fills in. Conditions answer through Check with a bool, while instructions act through Run and
 * return a Task. Describe hands the fields to a visitor under fixed names, and the info macros
 * supply the title, category and help text. The preference nodes share one object source through a
 * mixin base, the banner load and destroy nodes hold a scene reference of their own, and the show
 * nodes are stamped out by a macro that is undefined again after its last use.
 */
#pragma once
// Scripting nodes that drive the ads controller: whether ads are on, the player's ads preference,
// and loading, showing or destroying one ad format. Each finds the Orv_AdsGroupController on the
// object it names, calls one operation and completes at once; none waits for the ad. A missing
// object or controller is a log line, and the sequence goes on.
#include "platform/scene/Ref.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

namespace vigil::game
{

// The product name of the ads SDK, in the titles and categories of the show nodes.
#define VIGIL_ADS_SDK_NAME "Mobile Ads"

// The preference family names its controller's object with an object source.
class AdsPreferenceNode
{
public:
    ObjectSource m_AdsController; // a fixed reference, unassigned by default

    AdsPreferenceNode();
};

// The node side comes in through Cloneable, which is given the class itself and its node base; the
// controller source comes in through AdsPreferenceNode. That mixin has no Describe of its own, so
// a node deriving from it must pass m_AdsController to the visitor itself, or the field goes
// unseen.
class ConditionAdsEnabled final : public Cloneable<ConditionAdsEnabled, ConditionNode>, public AdsPreferenceNode
{
public:
    VIGIL_NODE_INFO("Are Ads Enabled", "Advertising/Check State", "Checks if advertisements are currently enabled")
    VIGIL_NODE_KEYWORDS("Ads", "Advertisement", "Check", "Enabled", "Disabled")
    void Describe(FieldVisitor& v) override { v("m_AdsController", m_AdsController); }
    // Const and returning a plain bool, so the answer is given within the call; there is no Task
    // in which a condition could wait.
    bool Check(const ScriptArgs& args) const override;
};

// Asks a different question from ConditionAdsEnabled: the player's own choice, not whether ads are
// on at this moment. The controller has a separate getter for each, so the two nodes are not
// interchangeable.
class ConditionUserAdsPreference final : public Cloneable<ConditionUserAdsPreference, ConditionNode>, public AdsPreferenceNode
{
public:
    VIGIL_NODE_INFO("User Ads Preference", "Advertising/Check User", "Checks the user's advertisement preference setting")
    VIGIL_NODE_KEYWORDS("Ads", "Advertisement", "User", "Preference", "Setting")
    void Describe(FieldVisitor& v) override { v("m_AdsController", m_AdsController); }
    bool Check(const ScriptArgs& args) const override;
};

class InstructionAdsDisable final : public Cloneable<InstructionAdsDisable, InstructionNode>, public AdsPreferenceNode
{
public:
    VIGIL_NODE_INFO("Disable Ads", "Advertising/Disable", "Disables all advertisements in the game and destroys active ads")
    VIGIL_NODE_KEYWORDS("Ads", "Advertisement", "Disable", "Turn Off", "Remove")
    void Describe(FieldVisitor& v) override { v("m_AdsController", m_AdsController); }
    // The arguments come by value, unlike the reference taken by Check. Should Run be a coroutine,
    // its frame then owns a copy and cannot be left with a reference to arguments that are gone
    // after a suspension.
    Task Run(ScriptArgs args) override;
};

class InstructionAdsEnable final : public Cloneable<InstructionAdsEnable, InstructionNode>, public AdsPreferenceNode
{
public:
    VIGIL_NODE_INFO("Enable Ads", "Advertising/Enable", "Enables all advertisements in the game")
    VIGIL_NODE_KEYWORDS("Ads", "Advertisement", "Enable", "Turn On")
    void Describe(FieldVisitor& v) override { v("m_AdsController", m_AdsController); }
    Task Run(ScriptArgs args) override;
};

// Covers both directions with one node by taking the wanted state from a field, where the enable
// and disable nodes have the direction fixed by their class. The title is a constant string, so it
// does not show which state is chosen.
class InstructionAdsSetEnabled final : public Cloneable<InstructionAdsSetEnabled, InstructionNode>, public AdsPreferenceNode
{
public:
    BoolSource m_Enabled;

    InstructionAdsSetEnabled();
    VIGIL_NODE_INFO("Set Ads State", "Advertising/Control", "Enables or disables all advertisements in the game")
    VIGIL_NODE_PARAMETERS({"Enabled", "Whether ads should be enabled or disabled"})
    VIGIL_NODE_KEYWORDS("Ads", "Advertisement", "Enable", "Disable", "Settings")
    std::string Title() const override { return "Set Ads Enabled/Disabled"; }
    // Both fields must be visited here. The quoted names identify them to the visitor, so keep the
    // strings when renaming a member, or data stored under the old name no longer matches.
    void Describe(FieldVisitor& v) override
    {
        v("m_AdsController", m_AdsController);
        v("m_Enabled", m_Enabled);
    }
    Task Run(ScriptArgs args) override;
};

// Has no value field, unlike InstructionAdsSetEnabled, because the new state follows from the
// current one. Use the set node where the result must not depend on what came before.
class InstructionAdsToggle final : public Cloneable<InstructionAdsToggle, InstructionNode>, public AdsPreferenceNode
{
public:
    VIGIL_NODE_INFO("Toggle Ads", "Advertising/Toggle", "Toggles advertisement state (enables if disabled, disables if enabled)")
    VIGIL_NODE_KEYWORDS("Ads", "Advertisement", "Toggle", "Switch")
    void Describe(FieldVisitor& v) override { v("m_AdsController", m_AdsController); }
    Task Run(ScriptArgs args) override;
};

// The format family names its controller's object with a plain reference set in the scene.
class InstructionDestroyBannerAd final : public Cloneable<InstructionDestroyBannerAd, InstructionNode>
{
public:
    // The string in Describe matches this member's name. The show nodes for interstitial and
    // rewarded ads use adsControllerObject instead, so the key is not the same across the format
    // family.
    Ref<SceneObject> orvAdsGroupControllerObject;
    VIGIL_NODE_INFO("Destroy Banner Ad", "Ads/Destroy Banner Ad", "Destroys the banner ad using Orv_AdsGroupController")
    void Describe(FieldVisitor& v) override { v("orvAdsGroupControllerObject", orvAdsGroupControllerObject); }
    Task Run(ScriptArgs args) override;
};

class InstructionLoadBannerAd final : public Cloneable<InstructionLoadBannerAd, InstructionNode>
{
public:
    Ref<SceneObject> orvAdsGroupControllerObject;
    VIGIL_NODE_INFO("Load Banner Ad", "Ads/Load Banner Ad", "Loads a banner ad using Orv_AdsGroupController")
    void Describe(FieldVisitor& v) override { v("orvAdsGroupControllerObject", orvAdsGroupControllerObject); }
    Task Run(ScriptArgs args) override;
};

// Declares one show node. WORDS must be a string literal, since it is joined to its neighbours at
// compile time: "Banner Ad" gives the title "Show Banner Ad (Mobile Ads)" and the category
// "Ads/Mobile Ads/Show Banner Ad". #FIELD turns the member's name into its visitor key, so the two
// cannot drift apart. At least one extra keyword is needed, because an empty list would leave two
// commas in a row. Run is only declared, so a new use of the macro also needs a definition of Run
// for its class.
#define VIGIL_SHOW_AD_NODE(CLASS, FIELD, WORDS, ...)                                                         \
    class CLASS final : public Cloneable<CLASS, InstructionNode>                                             \
    {                                                                                                        \
    public:                                                                                                  \
        Ref<SceneObject> FIELD;                                                                              \
        VIGIL_NODE_INFO("Show " WORDS " (" VIGIL_ADS_SDK_NAME ")", "Ads/" VIGIL_ADS_SDK_NAME "/Show " WORDS, \
                        "Shows the " WORDS " of " VIGIL_ADS_SDK_NAME " using Orv_AdsGroupController")          \
        VIGIL_NODE_KEYWORDS("Ad", "Mobile", "Ads", __VA_ARGS__, "Advertisement", "Show")                     \
        void Describe(FieldVisitor& v) override { v(#FIELD, FIELD); }                                        \
        Task Run(ScriptArgs args) override;                                                                  \
    };

// The second argument is both member name and stored key, which is why it is spelled out per node:
// changing it to make the lines uniform would change the key that existing data uses.
VIGIL_SHOW_AD_NODE(InstructionShowBannerAd, orvAdsGroupControllerObject, "Banner Ad", "Banner")
VIGIL_SHOW_AD_NODE(InstructionShowInterstitialAd, adsControllerObject, "Interstitial Ad", "Interstitial")
VIGIL_SHOW_AD_NODE(InstructionShowRewardedAd, adsControllerObject, "Rewarded Ad", "Rewarded")
VIGIL_SHOW_AD_NODE(InstructionShowRewardedInterstitialAd, orvAdsGroupControllerObject, "Rewarded Interstitial Ad",
                   "Rewarded", "Interstitial")
VIGIL_SHOW_AD_NODE(InstructionShowAppOpenAd, orvAdsGroupControllerObject, "App Open Ad", "App", "Open")
VIGIL_SHOW_AD_NODE(InstructionShowNativeAd, orvAdsGroupControllerObject, "Native Ad", "Native")

#undef VIGIL_SHOW_AD_NODE

class InstructionSetAdUserId final : public Cloneable<InstructionSetAdUserId, InstructionNode>
{
public:
    // This node carries no reference to a controller; a text source and a text target are its
    // whole state.
    TextSource userId;
    TextTarget setTarget;

    InstructionSetAdUserId();
    VIGIL_NODE_INFO("Set Ad User Id", "Ads/General/Set Ad User Id", "Kullanıcının reklam kimliğini ayarlar ve loglar")
    void Describe(FieldVisitor& v) override
    {
        v("userId", userId);
        v("setTarget", setTarget);
    }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil::game
