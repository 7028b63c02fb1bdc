/*
 * Checks settings assets: named, typed blocks in a level file that components and other assets
 * refer to by name. Two small asset types and one component are registered with the fixture, so
 * that a slot leads to a banner, the banner to a group and the group to further groups. The tests
 * load such levels and follow the references, compare the exact message for broken ones, and check
 * that a reference keeps its asset alive after the SettingsAssets service is gone.
 */
#include "platform/level/level_fixture.h"
#include "platform/scripting/SettingsAsset.h"

#include <memory>
#include <string>

namespace vigil::test
{
namespace
{

// The fallback is of the struct's own type, which is what lets the tests build chains of any
// length, and rings.
struct GroupSettings final : SettingsAsset
{
    int m_Count = 0;
    SettingsRef<GroupSettings> m_Fallback;
    void Describe(FieldVisitor& v) override
    {
        v("m_Count", m_Count);
        v("m_Fallback", m_Fallback);
    }
};

struct BannerSettings final : SettingsAsset
{
    float m_Height = 0.0f;
    SettingsRef<GroupSettings> m_Group;
    void Describe(FieldVisitor& v) override
    {
        v("m_Height", m_Height);
        v("m_Group", m_Group);
    }
};

class BannerSlot final : public Component
{
public:
    SettingsRef<BannerSettings> m_Banner;
    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override { v("m_Banner", m_Banner); }
};

class SettingsAssetTest : public LevelTest
{
protected:
    // Registration has to come before Load: the names given here are the ones a "type" in the
    // level text is matched against, and the ones suggested for a misspelt type.
    SettingsAssetTest()
    {
        registry.Settings<GroupSettings>("GroupSettings");
        registry.Settings<BannerSettings>("BannerSettings");
        registry.Component<BannerSlot>("BannerSlot");
    }
    // Both arguments are raw JSON. The banner therefore brings its own quotes, and passing null
    // without quotes leaves the slot empty, for levels that declare no Banner. Navigation is off
    // because these levels have no floor.
    static std::string Level(const std::string& settings, const std::string& banner = R"("Banner")")
    {
        return R"({"navigation": {"enabled": false}, "settings": )" + settings +
               R"(, "objects": [{"name": "Slot", "components": [{"type": "BannerSlot", "m_Banner": )" + banner + "}]}]}";
    }
};

TEST_F(SettingsAssetTest, AssetsNameEachOtherInAnyOrderAndOutliveTheirLevel)
{
    ASSERT_TRUE(Load(Level(R"({
        "Banner": {"type": "BannerSettings", "m_Height": 50, "m_Group": "Ads"},
        "Ads": {"type": "GroupSettings", "m_Count": 3, "m_Fallback": "Spare"},
        "Spare": {"type": "GroupSettings", "m_Count": 1, "m_Fallback": null}})")))
        << error;
    BannerSlot* slot = Find("Slot")->GetComponent<BannerSlot>();
    ASSERT_TRUE(slot->m_Banner);
    EXPECT_FLOAT_EQ(slot->m_Banner->m_Height, 50.0f);
    ASSERT_TRUE(slot->m_Banner->m_Group);
    EXPECT_EQ(slot->m_Banner->m_Group->m_Count, 3);
    EXPECT_EQ(slot->m_Banner->m_Group->m_Fallback->GetName(), "Spare");
    EXPECT_FALSE(slot->m_Banner->m_Group->m_Fallback->m_Fallback);
    // Compares addresses: the service and the reference share one asset, not two equal copies.
    EXPECT_EQ(runtime.Service<SettingsAssets>().Find("Ads").get(), slot->m_Banner->m_Group.Get());

    // The runtime drops its services; the reference still holds its asset.
    const SettingsRef<BannerSettings> kept = slot->m_Banner;
    runtime.BeginPlay();
    EXPECT_EQ(runtime.GetServices().Find<SettingsAssets>(), nullptr);
    EXPECT_EQ(kept->m_Group->m_Count, 3);

    // Removes the first level's Slot, so that the one found below belongs to the second level.
    runtime.GetScene().Clear();
    ASSERT_TRUE(Load(Level("{}", "null"))) << error;
    EXPECT_FALSE(Find("Slot")->GetComponent<BannerSlot>()->m_Banner);
    EXPECT_EQ(Find("Slot")->GetComponent<BannerSlot>()->m_Banner.Get(), nullptr);
}

TEST_F(SettingsAssetTest, BadSettingsNameTheirPlace)
{
    struct Case
    {
        const char* what;
        std::string level;
        std::string message;
    };
    const std::string banner = R"("Banner": {"type": "BannerSettings"})";
    // A ring is reported at the asset where it closes, not at the way in: C -> A -> B -> A is
    // named as A -> B -> A, without C. The ring cases pass null for the banner, since a slot
    // naming a missing Banner would be a second mistake in the same level.
    const Case cases[] = {
        {"not an object", Level("[]"), "level.json: /settings: expected an object of settings by name, {\"AdsBanner\": {\"type\": ..., fields...}}, found an empty array"},
        {"no type", Level(R"({"Banner": {"m_Height": 1}})"), "level.json: /settings/Banner: missing \"type\""},
        {"unknown type", Level(R"({"Banner": {"type": "BanerSettings"}})"),
         "level.json: /settings/Banner/type: unknown settings type \"BanerSettings\", did you mean \"BannerSettings\"?"},
        {"unknown field", Level(R"({"Banner": {"type": "BannerSettings", "m_Hight": 1}})"),
         "level.json: /settings/Banner/m_Hight: BannerSettings has no field \"m_Hight\", did you mean \"m_Height\"?"},
        {"unknown asset", Level(R"({"Banner": {"type": "BannerSettings", "m_Group": "Adz"}, "Ads": {"type": "GroupSettings"}})"),
         "level.json: /settings/Banner/m_Group: unknown settings asset \"Adz\", did you mean \"Ads\"?"},
        {"asset of another type", Level(R"({"Banner": {"type": "BannerSettings", "m_Group": "Banner"}})"),
         "level.json: /settings/Banner/m_Group: m_Group names \"Banner\", which is a BannerSettings, not a GroupSettings"},
        {"component naming the wrong type", Level(R"({"Banner": {"type": "GroupSettings"}})"),
         "level.json: /objects/0 (Slot)/components/0/m_Banner: m_Banner names \"Banner\", which is a GroupSettings, not a BannerSettings"},
        {"component naming none", Level("{" + banner + "}", R"("Baner")"),
         "level.json: /objects/0 (Slot)/components/0/m_Banner: unknown settings asset \"Baner\", did you mean \"Banner\"?"},
        {"a ring", Level(R"({"A": {"type": "GroupSettings", "m_Fallback": "B"}, "B": {"type": "GroupSettings", "m_Fallback": "A"}})", "null"),
         "level.json: /settings/A: settings that name each other in a ring: A -> B -> A"},
        {"a ring reached from outside it",
         Level(R"({"C": {"type": "GroupSettings", "m_Fallback": "A"}, "A": {"type": "GroupSettings", "m_Fallback": "B"},)"
               R"( "B": {"type": "GroupSettings", "m_Fallback": "A"}})", "null"),
         "level.json: /settings/A: settings that name each other in a ring: A -> B -> A"},
        {"one naming itself", Level(R"({"Ok": {"type": "GroupSettings"}, "A": {"type": "GroupSettings", "m_Fallback": "A"}})", "null"),
         "level.json: /settings/A: settings that name each other in a ring: A -> A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(c.level));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(runtime.GetServices().Find<SettingsAssets>(), nullptr);
    }
}

// Following the references with one nested call per link would go 100,000 calls deep here, so this
// guards against a loader that recurses along the chain.
TEST_F(SettingsAssetTest, AChainAsLongAsTheFileLoadsAndAnotherDeclarationReplacesInPlace)
{
    // Each names the one declared after it: every reference is to an asset not read yet.
    constexpr int LENGTH = 100'000;
    std::string settings = "{";
    for (int i = 0; i < LENGTH; ++i)
    {
        settings += (i == 0 ? "\"G" : ", \"G") + std::to_string(i) + R"(": {"type": "GroupSettings", "m_Count": )" + std::to_string(i);
        // The last asset gets no fallback, which ends the chain. With G0 holding count 0 and
        // naming G1, the count equals the number of steps walked so far.
        if (i + 1 < LENGTH) settings += R"(, "m_Fallback": "G)" + std::to_string(i + 1) + "\"";
        settings += "}";
    }
    settings += R"(, "Banner": {"type": "BannerSettings", "m_Group": "G0"}})";
    ASSERT_TRUE(Load(Level(settings))) << error;
    const GroupSettings* group = Find("Slot")->GetComponent<BannerSlot>()->m_Banner->m_Group.Get();
    int walked = 0;
    for (; group != nullptr; group = group->m_Fallback.Get(), ++walked)
        ASSERT_EQ(group->m_Count, walked);
    EXPECT_EQ(walked, LENGTH);

    SettingsAssets& assets = runtime.Service<SettingsAssets>();
    ASSERT_EQ(assets.All().size(), static_cast<std::size_t>(LENGTH + 1));
    auto again = std::make_shared<GroupSettings>();
    // A second asset named G5 takes over the old one's index, so the size stays at 100,001 and the
    // neighbours are still found. The last lookup shows that names match whole, not by prefix.
    again->Declare("G5", "GroupSettings");
    assets.Add(again);
    EXPECT_EQ(assets.All().size(), static_cast<std::size_t>(LENGTH + 1));
    EXPECT_EQ(assets.All()[5], again);
    EXPECT_EQ(assets.Find("G5"), again);
    EXPECT_EQ(assets.Find("G6")->GetName(), "G6");
    EXPECT_EQ(assets.Find("G"), nullptr);
}

} // namespace
} // namespace vigil::test
