/*
 * Tests the sources and targets that script settings are made of: a source reads a value from
 * ScriptArgs, a target writes one, and both have a display text. The fixture builds a small scene
 * in which Self, Target, Player and the main camera are different objects, so a source that picks
 * the wrong one is noticed. Values written through targets live in the scene's objects or in the
 * GlobalVariables service and are read back through sources or the service. Later tests cover list
 * variables and the matching of texts, objects and numbers.
 */
#include "platform/camera/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/Matches.h"

#include <gtest/gtest.h>

#include <limits>

namespace vigil
{
namespace
{

struct Sources : testing::Test
{
    // The random test builds a second runtime with this same seed, so the two numbers have to
    // change together.
    Runtime runtime{5};
    SceneObject& self = runtime.GetScene().CreateObject("Guard");
    SceneObject& target = runtime.GetScene().CreateObject("Crate");
    SceneObject& player = runtime.GetScene().CreateObject("Hero");
    ScriptArgs args{runtime, &self, &target};

    void SetUp() override
    {
        // PlayerSource is expected to find this object although args does not mention it; the flag
        // on its Actor marks it as the player.
        player.AddConfiguredComponent<Actor>([](Actor& a) { a.m_IsPlayer = true; });
        player.SetPosition({1, 2, 3});
        // A tagged object without a camera comes first: only a camera's object counts.
        runtime.GetScene().CreateObject("Lens").SetTag("MainCamera");
        SceneObject& camera = runtime.GetScene().CreateObject("Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<Camera>();
    }
};

TEST_F(Sources, ObjectKindsAndTheirDisplayTexts)
{
    // A null expectedName means that the source must yield no object; the text is compared in
    // either case.
    struct Case
    {
        ObjectSource source;
        const char* expectedName;
        const char* text;
    };
    std::vector<Case> cases;
    cases.push_back({SelfSource(), "Guard", "Self"});
    cases.push_back({TargetSource(), "Crate", "Target"});
    cases.push_back({PlayerSource(), "Hero", "Player"});
    cases.push_back({ObjectSource::Make<GetSceneObjectMainCamera>(), "Camera", "Main Camera"});
    cases.push_back({ObjectReference(&target), "Crate", "Crate"});
    cases.push_back({ObjectSource::Make<GetSceneObjectNone>(), nullptr, "(none)"});
    cases.push_back({ObjectSource(), nullptr, "(none)"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SceneObject* got = c.source.Get(args);
        if (c.expectedName == nullptr)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_EQ(got != nullptr ? got->GetName() : "", c.expectedName);
        EXPECT_EQ(c.source.ToString(), c.text);
    }
}

TEST_F(Sources, NumbersTextsAndPositions)
{
    EXPECT_EQ(ConstantNumber(0.5).Get(args), 0.5);
    EXPECT_EQ(ConstantNumber(0.5).ToString(), "0.5");
    EXPECT_EQ(ConstantNumber(10).ToString(), "10");
    // Display texts are rounded to three decimals and drop trailing zeros, as 0.5 and 10 show
    // above.
    EXPECT_EQ(ConstantNumber(1.0 / 3.0).ToString(), "0.333");
    EXPECT_EQ(IdText("my-noise-tag").Get(args), "my-noise-tag");
    EXPECT_EQ(IdText("my-noise-tag").ToString(), "my-noise-tag");
    EXPECT_EQ(PositionOf(PlayerSource()).Get(args), Vec3(1, 2, 3));
    EXPECT_EQ(PositionOf(PlayerSource()).ToString(), "Player");
    EXPECT_EQ(ConstantPosition({1, 0.5f, -2}).ToString(), "(1, 0.5, -2)");
    // A position taken from no object falls back to the zero vector.
    EXPECT_EQ(PositionOf(ObjectSource::Make<GetSceneObjectNone>()).Get(args), Vec3::Zero());
}

// Constants are read without their kind; a kind handed out for a change is read again from then on.
TEST_F(Sources, AConstantChangedThroughItsKindReadsTheNewValue)
{
    // The copy is made before the change, so its unchanged 2 proves that copies do not share their
    // kind. The assignments below then replace a default source by a constant, a random range and
    // a new constant in turn, and each reading must follow the latest one.
    NumberSource number = ConstantNumber(2);
    const NumberSource copy = number;
    static_cast<GetDecimalConstant*>(number.GetKind())->m_Value = 5;
    EXPECT_EQ(number.Get(args), 5.0);
    EXPECT_EQ(copy.Get(args), 2.0);
    NumberSource assigned;
    EXPECT_EQ(assigned.Get(args), 0.0);
    assigned = copy;
    EXPECT_EQ(assigned.Get(args), 2.0);
    // Equal ends leave a single possible result, so a random kind can be compared exactly.
    assigned = RandomNumber(7, 7);
    EXPECT_EQ(assigned.Get(args), 7.0);
    assigned.SetKind(std::make_unique<GetDecimalConstant>(3));
    EXPECT_EQ(assigned.Get(args), 3.0);
}

TEST_F(Sources, RandomRangesDrawAtEveryReadingFromTheSeededGenerator)
{
    // Nothing may draw from this runtime's generator before the loop, not even the display text,
    // or the values would be shifted against those of the second runtime.
    const NumberSource random = RandomNumber(0.0, 2.0);
    EXPECT_EQ(random.ToString(), "Random(0, 2)");
    std::vector<double> first;
    for (int i = 0; i < 20; ++i)
    {
        const double v = random.Get(args);
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 2.0);
        first.push_back(v);
    }
    EXPECT_NE(first[0], first[1]);
    Runtime again(5);
    // Neither Self nor Target is needed here: a random source takes only the runtime from the
    // args.
    const ScriptArgs otherArgs(again, nullptr, nullptr);
    for (double v : first)
        EXPECT_EQ(random.Get(otherArgs), v); // same seed, same draws
}

TEST_F(Sources, LocalAndGlobalVariables)
{
    // The target and the source are separate objects that meet only through the name "energy" on
    // Self.
    NumberTarget localTarget = NumberTarget::Make<SetNumberLocalName>();
    static_cast<SetNumberLocalName*>(localTarget.GetKind())->m_Variable.m_Name = "energy";
    NumberSource localSource = NumberSource::Make<GetDecimalLocalName>();
    static_cast<GetDecimalLocalName*>(localSource.GetKind())->m_Variable.m_Name = "energy";
    EXPECT_EQ(localSource.ToString(), "Self.energy");
    EXPECT_EQ(localSource.Get(args), 0.0);      // no variables yet: the neutral value
    // A target tells an unset variable from one that holds 0: Read gives an empty optional where
    // the source gives 0.
    EXPECT_FALSE(localTarget.Read(args).has_value());
    localTarget.Set(args, 7.5);                  // the first write creates the object's variables
    EXPECT_EQ(localSource.Get(args), 7.5);
    EXPECT_EQ(*localTarget.Read(args), 7.5);
    // Self and Target change places, so the same source now looks at the crate, which has no
    // variable of that name.
    const ScriptArgs crateArgs(runtime, &target, &self);
    EXPECT_EQ(localSource.Get(crateArgs), 0.0); // local to each object

    NumberTarget globalTarget = NumberTarget::Make<SetNumberGlobalName>("alarm");
    NumberSource globalSource = NumberSource::Make<GetDecimalGlobalName>("alarm");
    globalTarget.Set(args, 3.0);
    EXPECT_EQ(globalSource.Get(crateArgs), 3.0);
    EXPECT_EQ(globalSource.ToString(), "Global.alarm");
    NumberTarget nowhere = NumberTarget::Make<SetNumberNone>();
    // Writing to a target of no kind of storage does nothing, and reading it stays empty
    // afterwards.
    nowhere.Set(args, 9.0);
    EXPECT_EQ(nowhere.ToString(), "(none)");
    EXPECT_FALSE(nowhere.Read(args).has_value());

    // Objects stored in variables read as gone once destroyed.
    ObjectTarget objectTarget = ObjectTarget::Make<SetSceneObjectGlobalName>("seen");
    objectTarget.Set(args, &target);
    ObjectSource objectSource = ObjectSource::Make<GetSceneObjectGlobalName>("seen");
    EXPECT_EQ(objectSource.Get(args), &target);
    runtime.GetScene().Destroy(target);
    // Runs a frame so that the destruction is complete before the variable is read again.
    runtime.Advance(0.02);
    EXPECT_EQ(objectSource.Get(args), nullptr);
}

// A whole-number setting reading a global number takes it truncated toward zero, held to the
// 32-bit range.
TEST_F(Sources, AnIntegerReadOfAGlobalTruncatesTowardZero)
{
    const IntegerSource coins = IntegerSource::Make<GetIntegerGlobalName>("coins");
    EXPECT_EQ(coins.ToString(), "Global.coins");
    EXPECT_EQ(coins.Get(args), 0); // not set yet
    struct Case
    {
        const char* name;
        VariableValue value;
        int expected;
    };
    // Text is not parsed, so "12" gives 0. Numbers lose their fraction, -3.7 becoming -3 and not
    // -4, and 1e12 stops at the largest int. These limits have to be applied before the
    // conversion, since casting a double outside the int range, or one that is not a number, is
    // undefined in C++.
    const Case cases[] = {
        {"whole", 12.0, 12},
        {"fraction", 12.9, 12},
        {"negative fraction", -3.7, -3},
        {"true", true, 1},
        {"text", std::string("12"), 0},
        {"above the range", 1e12, std::numeric_limits<int>::max()},
        {"below the range", -1e12, std::numeric_limits<int>::min()},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same variable with another kind of value, and the source made
        // once above follows it.
        runtime.Service<GlobalVariables>().Names().Set("coins", c.value);
        EXPECT_EQ(coins.Get(args), c.expected);
    }
}

TEST_F(Sources, ListVariablesKeepOrderAndFindItems)
{
    VariableList& route = runtime.Service<GlobalVariables>().List("route");
    int changes = 0;
    // Counts one change for each of the two pushes, the insert and the successful removal, four in
    // all. The removal at 9 is out of range, returns false and raises nothing.
    route.EventChange.Add([&] { ++changes; });
    route.Push(1.0);
    route.Push(std::string("two"));
    // Inserting at 0 moves the others up, so the list reads self, 1, "two" and "two" is found at
    // 2. Removing index 0 brings 1 back to the front.
    route.Insert(0, Ref<SceneObject>(&self));
    EXPECT_EQ(route.Size(), 3u);
    EXPECT_EQ(route.IndexOf(std::string("two")), 2);
    EXPECT_EQ(route.IndexOf(Ref<SceneObject>(&self)), 0);
    // A value that is not in the list gives -1, so the result must be checked before it is used as
    // an index.
    EXPECT_EQ(route.IndexOf(5.0), -1);
    EXPECT_TRUE(route.RemoveAt(0));
    EXPECT_FALSE(route.RemoveAt(9));
    EXPECT_EQ(VariableAsNumber(route.Get(0)), 1.0);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(runtime.Service<GlobalVariables>().ListNames(), (std::vector<std::string>{"route"}));
}

TEST_F(Sources, MatchesAndComparisons)
{
    EXPECT_TRUE(TextMatch("door").Match("door"));
    EXPECT_FALSE(TextMatch("door").Match("Door"));
    EXPECT_TRUE(TextMatch::Any().Match("anything"));
    EXPECT_EQ(TextMatch::Any().ToString(), "(any)");

    ObjectMatch match;
    // A new ObjectMatch accepts anything, even no object at all; the other modes narrow it.
    EXPECT_TRUE(match.Match(nullptr, args));
    match.m_Mode = ObjectMatchMode::Tag;
    match.m_Tag = "Enemy";
    self.SetTag("Enemy");
    EXPECT_TRUE(match.Match(&self, args));
    EXPECT_FALSE(match.Match(&target, args));
    match.m_Mode = ObjectMatchMode::Object;
    match.m_Object = TargetSource();
    EXPECT_TRUE(match.Match(&target, args));
    // Here the match expects the crate, so a null object is refused.
    EXPECT_FALSE(match.Match(nullptr, args));

    struct Case
    {
        Comparison comparison;
        double value;
        bool expected;
    };
    // The tested value stands on the left and the fixed 2 on the right: Less with 1 asks whether 1
    // < 2, and Greater with 1 whether 1 > 2. The value 2 checks that LessOrEqual includes the
    // limit.
    const Case cases[] = {{Comparison::Equal, 2, true},       {Comparison::Different, 2, false}, {Comparison::Less, 1, true},
                          {Comparison::LessOrEqual, 2, true}, {Comparison::Greater, 1, false},   {Comparison::GreaterOrEqual, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(ComparisonSymbol(c.comparison)));
        EXPECT_EQ(NumberComparison(c.comparison, 2.0).Match(c.value, args), c.expected);
    }
    EXPECT_EQ(NumberComparison(Comparison::LessOrEqual, 2.0).ToString(), "<= 2");
}

} // namespace
} // namespace vigil
