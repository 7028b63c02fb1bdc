// How another module registers its own types: a component with references to components, a node
// base of its own with a short form, an enum, a record and a reader for an odd field type.
#include "level_fixture.h"

#include "platform/level/ReadContext.h"
#include "platform/scripting/BuiltinSources.h"

#include <cstdio>
#include <vector>

namespace vigil::test
{
namespace
{

// Registers a small module's types in the fixture's registry, loads levels through it and checks
// the objects, values and error messages that result. RegisterModuleTypes ties level names, a
// short form and a reader to the C++ types, while each type's Describe links keys to members. Load
// uses both: it picks a type by name, then fills the described fields, and a key left out keeps
// the member's initial value. Registration has to come before loading, so the fixture's
// constructor does it.
enum class Sense
{
    Sight,
    Hearing,
};

// A node base of the module's own.
class SensorKind : public ScriptNode
{
public:
    // Lets code that holds a SensorKind ask its reach without knowing the kind: a cone answers
    // m_Range, a sphere m_Radius.
    virtual float Range() const = 0;
    // Neither sensor writes this itself; it comes from Cloneable<Derived, SensorKind>, without
    // which the sensors would stay abstract and make_unique could not build them.
    virtual std::unique_ptr<SensorKind> Clone() const = 0;
};

class ConeSensor : public Cloneable<ConeSensor, SensorKind>
{
public:
    float m_Range = 10.0f;
    float m_Angle = 90.0f;
    Sense m_Sense = Sense::Sight;
    VIGIL_NODE_INFO("Cone", "Sensors/Cone", "")
    void Describe(FieldVisitor& v) override
    {
        // These strings are the keys a level writes and the last part of an error's path, so
        // renaming one changes both the file format and the messages the tests expect.
        v("m_Range", m_Range);
        v("m_Angle", m_Angle);
        v("m_Sense", m_Sense);
    }
    float Range() const override { return m_Range; }
};

// Also the target of the short form: a bare 3 in a level becomes a SphereSensor with m_Radius 3.
class SphereSensor : public Cloneable<SphereSensor, SensorKind>
{
public:
    float m_Radius = 5.0f;
    VIGIL_NODE_INFO("Sphere", "Sensors/Sphere", "")
    void Describe(FieldVisitor& v) override { v("m_Radius", m_Radius); }
    float Range() const override { return m_Radius; }
};

// A plain record with no base class and a non-virtual Describe. The field's type already settles
// what to build, so its JSON object carries no "type".
struct Hearing
{
    float m_Threshold = 0.5f;
    // Differs on purpose from ConeSensor's default of Sight: a level that leaves the key out must
    // still end with Hearing here.
    Sense m_Sense = Sense::Hearing;
    void Describe(FieldVisitor& v)
    {
        v("m_Threshold", m_Threshold);
        v("m_Sense", m_Sense);
    }
};

// Read from "HH:MM" by a reader of its own.
struct ClockTime
{
    // Minutes since midnight, so "06:30" is 390. There is no Describe; the registered reader is
    // what fills it.
    int minutes = 0;
};

class Beacon : public Component
{
public:
    float m_Strength = 1.0f;
    void Describe(FieldVisitor& v) override { v("m_Strength", m_Strength); }
};

// Holds one field of each form the module can register: a reference, a list of references, a node,
// a list of nodes, a record, an odd type and a number source.
class Watcher : public Component
{
public:
    // Written in a level as an object's name and bound to the Beacon on that object; an object
    // that exists but has no Beacon is an error.
    Ref<Beacon> m_Beacon;
    std::vector<Ref<Beacon>> m_Route;
    NodeBox<SensorKind> m_Sensor;
    std::vector<NodeBox<SensorKind>> m_Extra;
    Hearing m_Hearing;
    ClockTime m_WakeUp;
    NumberSource m_Alertness;
    void Describe(FieldVisitor& v) override
    {
        v("m_Beacon", m_Beacon);
        v("m_Route", m_Route);
        v("m_Sensor", m_Sensor);
        v("m_Extra", m_Extra);
        v("m_Hearing", m_Hearing);
        v("m_WakeUp", m_WakeUp);
        v("m_Alertness", m_Alertness);
    }
};

// The number a module might give a kind of its own that reads a number from elsewhere.
class GetDecimalDoubled : public Cloneable<GetDecimalDoubled, ValueKind<double>>
{
public:
    NumberSource m_Value;
    VIGIL_NODE_INFO("Doubled", "Math/Doubled", "")
    void Describe(FieldVisitor& v) override { v("m_Value", m_Value); }
    // Evaluates the inner source at each call, so kinds can nest: an m_Value of 1.25 gives 2.5,
    // and doubling that node again would give 5.
    double Get(const ScriptArgs& args) const override { return 2.0 * m_Value.Get(args); }
    std::string DisplayText() const override { return "2 x " + m_Value.ToString(); }
};

void RegisterModuleTypes(TypeRegistry& r)
{
    r.Component<Beacon>("Beacon");
    r.Component<Watcher>("Watcher");
    // Registers the list type of m_Route. A name may appear twice in such a list and each mention
    // keeps its own entry.
    r.Vector<Ref<Beacon>>();
    r.Kind<SensorKind, ConeSensor>("ConeSensor");
    r.Kind<SensorKind, SphereSensor>("SphereSensor");
    // Registered under the platform's ValueKind<double>, not a base of the module, which is what
    // lets a NumberSource field such as m_Alertness accept it.
    r.Kind<ValueKind<double>, GetDecimalDoubled>("GetDecimalDoubled");
    r.Enum<Sense>({{"Sight", Sense::Sight}, {"Hearing", Sense::Hearing}});
    r.Struct<Hearing>();
    // A bare number is a sphere of that radius.
    r.Compact(FieldTypeOf<SensorKind>(),
              [](ReadContext& context, std::unique_ptr<Describable>& node)
              {
                  // The text given to Expected becomes the middle of the message: "cone" ends as:
                  // expected a radius or an object with "type", found a string. `node` is left
                  // untouched on this path.
                  if (!context.Value().is_number())
                      return context.Expected("a radius or an object with \"type\"");
                  auto sphere = std::make_unique<SphereSensor>();
                  sphere->m_Radius = context.Value().get<float>();
                  node = std::move(sphere);
                  return true;
              });
    r.Reader(FieldTypeOf<ClockTime>(),
             [](ReadContext& context, void* field)
             {
                 const LevelJson& value = context.Value();
                 int hours = 0, minutes = 0;
                 // The type test must come first: for 630 the || stops there, so get_ref asks for
                 // a string only when the value holds one. sscanf returns how many numbers it
                 // converted, so "6" gives 1 and is refused.
                 if (!value.is_string() ||
                     std::sscanf(value.get_ref<const std::string&>().c_str(), "%d:%d", &hours, &minutes) != 2)
                     return context.Expected("a time as \"HH:MM\"");
                 // The cast from void* is right only because this reader is registered for
                 // ClockTime. %d reads decimal, so "06:30" is 6 * 60 + 30 = 390 despite the
                 // leading zero.
                 static_cast<ClockTime*>(field)->minutes = hours * 60 + minutes;
                 return true;
             });
}

class TypeRegistryTest : public LevelTest
{
protected:
    // GoogleTest builds a new fixture for each TEST_F, so the module's types are registered before
    // each test body starts.
    TypeRegistryTest() { RegisterModuleTypes(registry); }
};

TEST_F(TypeRegistryTest, AModuleReadsItsOwnTypes)
{
    // Tower comes first and names North and South, which are declared after it, so references must
    // resolve whatever the order of objects.
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Tower", "components": [{
            "type": "Watcher", "m_Beacon": "North", "m_Route": ["North", "South", "North"],
            "m_Sensor": {"type": "ConeSensor", "m_Range": 25, "m_Sense": "Hearing"},
            "m_Extra": [3, {"type": "SphereSensor", "m_Radius": 7}, null],
            "m_Hearing": {"m_Threshold": 0.75},
            "m_WakeUp": "06:30",
            "m_Alertness": {"type": "GetDecimalDoubled", "m_Value": 1.25}
        }]},
        {"name": "North", "components": [{"type": "Beacon", "m_Strength": 3}]},
        {"name": "South", "components": [{"type": "Beacon"}]}
    ]})"))
        << error;
    SceneObject* tower = Find("Tower");
    SceneObject* north = Find("North");
    SceneObject* south = Find("South");
    ASSERT_TRUE(tower && north && south);
    const Watcher* w = tower->GetComponent<Watcher>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_Beacon.Get(), north->GetComponent<Beacon>());
    EXPECT_FLOAT_EQ(w->m_Beacon->m_Strength, 3.0f);
    ASSERT_EQ(w->m_Route.size(), 3u);
    EXPECT_EQ(w->m_Route[1].Get(), south->GetComponent<Beacon>());

    const auto* cone = dynamic_cast<const ConeSensor*>(w->m_Sensor.Get());
    ASSERT_NE(cone, nullptr);
    EXPECT_FLOAT_EQ(cone->m_Range, 25.0f);
    // Not given in the level, so the member's initial value stays.
    EXPECT_FLOAT_EQ(cone->m_Angle, 90.0f);
    EXPECT_EQ(cone->m_Sense, Sense::Hearing);

    ASSERT_EQ(w->m_Extra.size(), 3u);
    ASSERT_NE(dynamic_cast<const SphereSensor*>(w->m_Extra[0].Get()), nullptr);
    EXPECT_FLOAT_EQ(w->m_Extra[0]->Range(), 3.0f);
    EXPECT_FLOAT_EQ(w->m_Extra[1]->Range(), 7.0f);
    // A null keeps its place in the list as an empty box; it is neither dropped nor an error.
    EXPECT_FALSE(w->m_Extra[2]);

    EXPECT_FLOAT_EQ(w->m_Hearing.m_Threshold, 0.75f);
    EXPECT_EQ(w->m_Hearing.m_Sense, Sense::Hearing);
    EXPECT_EQ(w->m_WakeUp.minutes, 6 * 60 + 30);
    EXPECT_DOUBLE_EQ(w->m_Alertness.Get(ScriptArgs(*tower)), 2.5);
}

TEST_F(TypeRegistryTest, ModuleTypesFailWithTheSameKindOfMessage)
{
    struct Case
    {
        std::string watcher;
        std::string message;
    };
    // A path counts from 0 and adds the object's name in parentheses, so a reader can find the
    // place either way.
    const std::string at = "bad.json: /objects/0 (Tower)/components/0";
    // Each case has one wrong field. The last nests the module's kind in itself, so its path must
    // go down both levels of m_Value.
    const std::vector<Case> cases = {
        {R"("m_Beacon": "Tower")", at + "/m_Beacon: object \"Tower\" has no Beacon"},
        {R"("m_Beacon": 4)", at + "/m_Beacon: expected the name of an object with a Beacon, found a number"},
        {R"("m_Route": ["North", "Nowhere"])", at + "/m_Route/1: no object named \"Nowhere\" in this level"},
        {R"("m_Sensor": "cone")",
         at + "/m_Sensor: expected a radius or an object with \"type\", found a string"},
        {R"("m_Sensor": {"type": "BoxSensor"})",
         at + "/m_Sensor/type: unknown type \"BoxSensor\" (known here: ConeSensor, SphereSensor)"},
        {R"("m_Sensor": {"type": "ConeSensor", "m_Sense": "Smell"})",
         at + "/m_Sensor/m_Sense: unknown value \"Smell\" (expected one of: Sight, Hearing)"},
        {R"("m_WakeUp": 630)", at + "/m_WakeUp: expected a time as \"HH:MM\", found a number"},
        {R"("m_Alertness": {"type": "GetDecimalDoubled", "m_Value": {"type": "GetDecimalDoubled", "m_Value": "x"}})",
         at + "/m_Alertness/m_Value/m_Value: expected a number or an object with \"type\", found a string"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.watcher);
        const std::string text = R"({"objects": [{"name": "Tower", "components": [{"type": "Watcher", )" +
                                 c.watcher +
                                 R"(}]}, {"name": "North", "components": [{"type": "Beacon"}]}]})";
        EXPECT_FALSE(Load(text, "bad.json"));
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(TypeRegistryTest, ALaterRegistrationReplacesAnEarlierOne)
{
    // A game may swap a platform kind for its own under the same name.
    registry.Kind<ValueKind<double>, GetDecimalDoubled>("GetDecimalConstant");
    // KindsOf returns a pointer, checked for null before the loop dereferences it.
    const auto* kinds = registry.KindsOf(FieldTypeOf<ValueKind<double>>());
    ASSERT_NE(kinds, nullptr);
    std::size_t named = 0;
    for (const auto& k : *kinds)
        named += k.name == "GetDecimalConstant" ? 1 : 0;
    // A count of 2 would mean the new kind was added beside the old one instead of taking its
    // place.
    EXPECT_EQ(named, 1u);
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Tower", "components": [{"type": "Watcher",
        "m_Alertness": {"type": "GetDecimalConstant", "m_Value": 4}}]}]})"))
        << error;
    // The name now builds a GetDecimalDoubled whose inner bare 4 still reads as 4, hence 2.0 * 4 =
    // 8.
    EXPECT_DOUBLE_EQ(Find("Tower")->GetComponent<Watcher>()->m_Alertness.Get(ScriptArgs(*Find("Tower"))),
                     8.0);
}

TEST_F(TypeRegistryTest, AFieldOfAnUnregisteredTypeIsReported)
{
    TypeRegistry bare; // no platform types: sources cannot be read
    bare.Component<Watcher>("Watcher");
    // Calls LoadLevelText directly to pass `bare` in place of the fixture's registry. Other
    // Watcher fields have no reader in it either, but the error names the one the level sets.
    EXPECT_FALSE(LoadLevelText(runtime, R"({"objects": [{"name": "T", "components": [{"type": "Watcher",
        "m_Alertness": 2}]}]})",
                               "bad.json", bare, &error));
    EXPECT_EQ(
        error,
        "bad.json: /objects/0 (T)/components/0/m_Alertness: this field's type cannot be set from a level file");
}

} // namespace
} // namespace vigil::test
