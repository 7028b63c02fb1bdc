/*
 * Checks two ways of reaching scene data by text: finding objects by slash-separated paths, and
 * reading an object's properties or its components' fields as strings. The path tests share one
 * fixture with repeated names, so a wrong choice among namesakes shows up as a wrong address. The
 * property test builds components that describe their fields to a visitor, then reads them back by
 * name. Most checks are rows in a table, where a null result means the lookup must fail.
 */
#include "platform/math/Rgba.h"
#include "platform/scene/ObjectProperty.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

// A hierarchy with repeated names:
//   Guard            Guard (inactive)     Gate
//     Head             Head                 Head
//       Eyes             Eyes
//     Head (second, empty)
struct Paths : testing::Test
{
    // The references below are initialised in the order they are declared, so the scene must come
    // first and each parent before its children.
    Scene scene;
    // Made before the other Guard, so a lookup that ignored activity would stop at this one.
    SceneObject& hidden = scene.CreateObject("Guard");
    SceneObject& guard = scene.CreateObject("Guard");
    SceneObject& head = scene.CreateObject("Head", &guard);
    SceneObject& eyes = scene.CreateObject("Eyes", &head);
    SceneObject& secondHead = scene.CreateObject("Head", &guard);
    SceneObject& hiddenHead = scene.CreateObject("Head", &hidden);
    SceneObject& hiddenEyes = scene.CreateObject("Eyes", &hiddenHead);
    SceneObject& gate = scene.CreateObject("Gate");
    SceneObject& gateHead = scene.CreateObject("Head", &gate);

    // Deactivated only once the hierarchy is complete; its children stay active themselves but are
    // inactive through their parent.
    Paths() { hidden.SetActive(false); }
};

// The first name may match at any depth, as "Eyes" and "Head/Eyes" do, while each later name must
// be a direct child, so "Guard/Eyes" fails. Empty names fail too, whether from a leading, trailing
// or doubled slash.
TEST_F(Paths, SceneLookupStartsAtTheFirstActiveObjectOfTheFirstName)
{
    struct Case
    {
        const char* path;
        SceneObject* found;
    };
    const std::vector<Case> cases = {
        {"Guard", &guard},          {"Guard/Head", &head},   {"Guard/Head/Eyes", &eyes},
        {"Gate/Head", &gateHead},   {"Eyes", &eyes},         {"Head/Eyes", &eyes},
        {"Guard/Eyes", nullptr},    {"Guard/Head/Nose", nullptr}, {"Nobody/Head", nullptr},
        {"", nullptr},              {"/Guard", nullptr},     {"Guard/", nullptr},
        {"Guard//Head", nullptr},   {"Guard/Head/", nullptr},
    };
    // Addresses are compared, since names alone could not tell the three Head objects under
    // different parents apart.
    for (const Case& c : cases)
        EXPECT_EQ(scene.FindByPath(c.path), c.found) << c.path;

    // An inactive first match is passed over, but not an inactive child; the first match decides.
    head.SetActive(false);
    EXPECT_EQ(scene.FindByPath("Head/Eyes"), nullptr) << "the first active head, the second, has no eyes";
    // Only the starting object has to be active: guard still is, so the path goes on through the
    // inactive head to its eyes.
    EXPECT_EQ(scene.FindByPath("Guard/Head/Eyes"), &eyes);
}

// Here the path is relative to the given object. Activity plays no part: the lookup from the
// inactive Guard still finds its own eyes.
TEST_F(Paths, ChildLookupFollowsDirectChildrenOnly)
{
    struct Case
    {
        const SceneObject* from;
        const char* path;
        SceneObject* found;
    };
    // The guard has two children called Head; the first one made wins, and that is why "Head/Eyes"
    // succeeds from it.
    const std::vector<Case> cases = {
        {&guard, "Head", &head},           {&guard, "Head/Eyes", &eyes},      {&hidden, "Head/Eyes", &hiddenEyes},
        {&guard, "Eyes", nullptr},         {&head, "Eyes", &eyes},            {&guard, "", nullptr},
        {&guard, "Head/", nullptr},        {&guard, "/Head", nullptr},        {&guard, "Head//Eyes", nullptr},
        {&eyes, "Head", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from->FindChild(c.path), c.found) << c.from->GetName() << " " << c.path;
    // Shows that the second head really is empty, which the path tests rely on.
    EXPECT_EQ(secondHead.GetChildCount(), 0u);
}

// A field type with no text form for the reader: m_Mood is described like the others, yet reading
// it must fail.
enum class Mood
{
    Calm,
    Alert,
};

// A record nested in a component. Its inner field can be read through a dotted name, but the
// record as a whole has no text.
struct Limits : Describable
{
    float m_Max = 2.5f;
    void Describe(FieldVisitor& v) override { v("m_Max", m_Max); }
};

// Has fields of many types with distinct values, so one object can show the text form of each. The
// tiny m_Reach forces exponent notation, and m_Steps covers the minus sign.
class Walker : public Component
{
public:
    float m_Speed = 0.1f;
    double m_Reach = 1e-7;
    int m_Steps = -3;
    bool m_Running = true;
    std::string m_Label = "slow walker";
    Vec3 m_Home{1, 0.5f, -2};
    Rgba m_Tint{1, 0, 0.25f, 1};
    Ref<SceneObject> m_Leader;
    Limits m_Limits;
    Mood m_Mood = Mood::Alert;
    void Describe(FieldVisitor& v) override
    {
        v("m_Speed", m_Speed);
        v("m_Reach", m_Reach);
        v("m_Steps", m_Steps);
        v("m_Running", m_Running);
        v("m_Label", m_Label);
        v("m_Home", m_Home);
        v("m_Tint", m_Tint);
        v("m_Leader", m_Leader);
        v("m_Limits", m_Limits);
        v("m_Mood", m_Mood);
    }
};

// Shares the name m_Speed with Walker but holds 7 instead of 0.1, so the value read tells which
// component answered.
class Badge : public Component
{
public:
    float m_Speed = 7;
    std::string m_Text = "badge";
    void Describe(FieldVisitor& v) override
    {
        v("m_Speed", m_Speed);
        v("m_Text", m_Text);
    }
};

TEST(ObjectProperties, OwnPropertiesAndComponentFieldsReadAsText)
{
    Scene scene;
    SceneObject& leader = scene.CreateObject("Leader");
    SceneObject& walker = scene.CreateObject("Walker", &leader);
    walker.SetTag("Enemy");
    walker.SetLayer(4);
    walker.SetLocalPosition({1, 2, 3});
    // Gives the child different world and local positions: (10, 0, 0) plus (1, 2, 3) reads as (11,
    // 2, 3) for "position".
    leader.SetPosition({10, 0, 0});
    walker.SetLocalScale({2, 2, 2});
    scene.CreateObject("Child", &walker);
    // Badge must be added before Walker: the bare name "m_Speed" is answered by the first
    // component that has it, and the table expects Badge's 7.
    walker.AddComponent<Badge>();
    walker.AddComponent<Walker>().m_Leader = Ref<SceneObject>(&leader);

    struct Case
    {
        const char* name;
        const char* text; // null: no such property
    };
    // Names are case-sensitive ("Name" fails), and a component prefix limits the search to that
    // component, so "Walker.m_Text" fails although Badge has m_Text.
    const std::vector<Case> cases = {
        {"name", "Walker"},
        {"tag", "Enemy"},
        {"layer", "4"},
        {"active", "true"},
        {"activeInHierarchy", "true"},
        {"position", "(11, 2, 3)"},
        {"localPosition", "(1, 2, 3)"},
        {"localScale", "(2, 2, 2)"},
        {"rotation", "(0, 0, 0)"},
        {"childCount", "1"},
        {"parent", "Leader"},
        {"Walker.m_Speed", "0.1"},
        {"m_Speed", "7"}, // the first component in order that has it
        {"Badge.m_Speed", "7"},
        {"Walker.m_Reach", "1e-07"},
        {"m_Steps", "-3"},
        {"m_Running", "true"},
        {"m_Label", "slow walker"},
        {"m_Text", "badge"},
        {"Walker.m_Home", "(1, 0.5, -2)"},
        {"m_Tint", "(1, 0, 0.25, 1)"},
        {"m_Leader", "Leader"},
        {"Walker.m_Limits.m_Max", "2.5"},
        {"m_Limits.m_Max", "2.5"},
        {"m_Limits", nullptr},
        {"m_Limits.m_Min", nullptr},
        {"m_Mood", nullptr},
        {"Walker.m_Text", nullptr},
        {"Sneaker.m_Speed", nullptr},
        {"Walker.", nullptr},
        {"m_Nothing", nullptr},
        {"Name", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        // A marker value, so the row also shows that a failed read leaves the output string alone.
        std::string out = "(untouched)";
        const bool found = ReadObjectProperty(walker, c.name, out);
        EXPECT_EQ(found, c.text != nullptr) << c.name;
        EXPECT_EQ(out, c.text != nullptr ? c.text : "(untouched)") << c.name;
    }

    std::string out;
    // An empty reference is still a property: the read succeeds with empty text, unlike an unknown
    // name. The same holds for the parent of a root object below.
    walker.GetComponent<Walker>()->m_Leader = nullptr;
    leader.SetActive(false);
    ASSERT_TRUE(ReadObjectProperty(walker, "m_Leader", out));
    EXPECT_EQ(out, "");
    ASSERT_TRUE(ReadObjectProperty(walker, "activeInHierarchy", out));
    EXPECT_EQ(out, "false");
    ASSERT_TRUE(ReadObjectProperty(leader, "parent", out));
    EXPECT_EQ(out, "");
}

} // namespace
} // namespace vigil
