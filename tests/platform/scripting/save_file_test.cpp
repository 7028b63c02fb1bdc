// What the save file accepts and refuses: numbers at and beyond the edges of their fields, truncated
// and malformed text, and states that cannot be written.
#include "platform/app/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/SaveSystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace vigil
{
namespace
{

namespace fs = std::filesystem;

// The greatest finite float, about 3.4028235e38. Beyond it come values that still round down to
// it, then those that would round to infinity.
constexpr float FLOAT_MAX = std::numeric_limits<float>::max();
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

// One field of every kind a token can hold.
struct Fields
{
    // These defaults matter to the tests: a field that a save file leaves out is expected to hold
    // its default after loading, not the value the object had before.
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    double time = 0.0;
    std::string name;
    Vec3 spot{};
    std::vector<std::string> tags;
    std::vector<double> marks;

    void Describe(FieldVisitor& v)
    {
        // These names are the keys inside "Record" in the JSON texts below and appear in the
        // expected messages, so renaming one means changing those texts too.
        v("m_Flag", flag);
        v("m_Count", count);
        v("m_Speed", speed);
        v("m_Time", time);
        v("m_Name", name);
        v("m_Spot", spot);
        v("m_Tags", tags);
        v("m_Marks", marks);
    }
};

// The decimal text is for reading a failure and the hex for exactness, since a stream prints six
// significant digits by default. 1.0f gives "1 (0x3f800000)" and -0.0f gives "-0 (0x80000000)".
std::string Bits(float f)
{
    std::ostringstream out;
    out << f << " (0x" << std::hex << std::bit_cast<std::uint32_t>(f) << ")";
    return out.str();
}
// A separate overload, so that a double is compared with all 64 bits instead of being narrowed to
// a float first.
std::string Bits(double d)
{
    std::ostringstream out;
    out << d << " (0x" << std::hex << std::bit_cast<std::uint64_t>(d) << ")";
    return out.str();
}
std::string Bits(Vec3 v)
{
    return Bits(v.x) + " " + Bits(v.y) + " " + Bits(v.z);
}

// Every bit of the fields, so -0 differs from 0 and a float from the next one.
std::string Bits(const Fields& f)
{
    // The brackets keep empty texts visible: a list with one empty tag gives " []", while an empty
    // list gives nothing.
    std::string out = std::to_string(f.flag) + " " + std::to_string(f.count) + " " + Bits(f.speed) + " " +
                      Bits(f.time) + " [" + f.name + "] " + Bits(f.spot) + " tags";
    for (const std::string& tag : f.tags)
        out += " [" + tag + "]";
    out += " marks";
    for (const double mark : f.marks)
        out += " " + Bits(mark);
    return out;
}

// Carries a copy of the fields between an object and the file. Describe forwards to Fields, so the
// one list of names serves both saving and loading.
class TokenRecord : public SaveToken
{
public:
    Fields fields;
    void Describe(FieldVisitor& v) override { fields.Describe(v); }
};

// A component that just stores the fields; MemoryRecord copies them in and out as a whole.
class Record : public Component
{
public:
    Fields fields;
};

// Links a Record component to its token: GetToken copies the object's state out for saving,
// NewToken gives a blank token to fill from a file, and OnRemember writes a filled token back.
class MemoryRecord : public Cloneable<MemoryRecord, SaveMemory>
{
public:
    // "Record" is also the key that holds this memory under an object's save id in the JSON texts.
    VIGIL_NODE_INFO("Record", "Test/Record", "")
    std::unique_ptr<SaveToken> GetToken(SceneObject& target) const override
    {
        auto token = std::make_unique<TokenRecord>();
        // The target must have a Record, as the pointer is used unchecked; the fixture gives one
        // to both objects.
        token->fields = target.GetComponent<Record>()->fields;
        return token;
    }
    std::unique_ptr<SaveToken> NewToken() const override { return std::make_unique<TokenRecord>(); }
    void OnRemember(SceneObject& target, const SaveToken& token) const override
    {
        // The cast relies on the token having come from this class's own GetToken or NewToken. The
        // assignment replaces all fields, so those missing from the file go back to their
        // defaults.
        target.GetComponent<Record>()->fields = static_cast<const TokenRecord&>(token).fields;
    }
};

// The door (save id door-1: Transform, Record) comes before the chest (chest-1: Record, Transform), so
// a load that applied the door's good token before meeting the chest's bad one would show.
struct SaveFile : testing::Test
{
    Runtime runtime;
    RecordingLogSink sink;
    // The process id and the test's name keep tests running at the same time from sharing a folder
    // and deleting each other's files.
    fs::path folder =
        fs::temp_directory_path() / ("vigil-save-file-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Built from folder, so it has to be declared after it.
    fs::path file = folder / "slot1.json";
    SceneObject& door = runtime.GetScene().CreateObject("Door");
    SceneObject& chest = runtime.GetScene().CreateObject("Chest");
    Record& doorRecord = door.AddComponent<Record>();
    Record& chestRecord = chest.AddComponent<Record>();

    void SetUp() override
    {
        // Installed before the objects are configured, so that the sink also receives what is
        // logged during the setup.
        runtime.GetLog().SetSink(&sink);
        door.AddConfiguredComponent<Remember>(
            [](Remember& r)
            {
                // The save id is the object's key under "objects" in the file, and is how a load
                // finds the object again.
                r.m_SaveId = "door-1";
                r.m_Memories.emplace_back(std::make_unique<MemoryTransform>());
                r.m_Memories.emplace_back(std::make_unique<MemoryRecord>());
            });
        chest.AddConfiguredComponent<Remember>(
            [](Remember& r)
            {
                r.m_SaveId = "chest-1";
                r.m_Memories.emplace_back(std::make_unique<MemoryRecord>());
                r.m_Memories.emplace_back(std::make_unique<MemoryTransform>());
            });
        // An output stream does not create missing folders, so without this Write could not open
        // the file.
        fs::create_directories(folder);
        Reset();
    }
    // Removes everything below the folder, including the directory that one test puts in place of
    // the file. The framework calls this after a failed assertion in a test's body as well.
    void TearDown() override { fs::remove_all(folder); }

    // Puts both objects into a known state. All of the door's values differ from the defaults in
    // Fields, so a blank token applied by mistake would show.
    void Reset()
    {
        doorRecord.fields = {true, 5, 1.5f, 2.5, "door", {1, 2, 3}, {"a"}, {0.5}};
        chestRecord.fields = {false, -3, -0.25f, 1e10, "chest", {4, 5, 6}, {}, {1, 2}};
        door.SetPosition({1, 1, 1});
        chest.SetPosition({2, 2, 2});
    }
    // One text for both records and both positions, bit for bit. Comparing it before and after a
    // load shows whether anything was applied.
    std::string State() const
    {
        return Bits(doorRecord.fields) + " | " + Bits(door.GetPosition()) + " | " + Bits(chestRecord.fields) +
               " | " + Bits(chest.GetPosition());
    }
    SaveSystem& Saves() { return runtime.Service<SaveSystem>(); }
    void Write(std::string_view text)
    {
        // Binary mode keeps line ends and byte offsets as given, which the tests on positions
        // depend on. The stream closes on return, so a following Load sees the full text.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::string Read() const
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Loads `text` from the file and expects one warning holding the file's name and `fragment`, with
    // every object as it was.
    void ExpectRefused(const std::string& text, const std::string& fragment)
    {
        // Shortened because one caller passes a text of more than 400000 characters.
        SCOPED_TRACE(text.substr(0, 200));
        Write(text);
        // Taken before the load. The caller may have changed the objects first, so the comparison
        // is with this state and not with that of Reset.
        const std::string before = State();
        sink.Clear();
        EXPECT_FALSE(Saves().Load(file));
        // Has to be fatal, since the next line takes the first entry. It leaves this helper alone,
        // so a caller's loop goes on with its next case.
        ASSERT_EQ(sink.Entries().size(), 1u);
        const std::string& line = sink.Entries()[0].text;
        EXPECT_EQ(sink.Entries()[0].level, LogLevel::Warning);
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        EXPECT_NE(line.find(fragment), std::string::npos) << line;
        EXPECT_NE(line.find("nothing was loaded"), std::string::npos) << line;
        // The JSON library throws when it is asked to write a string that is not valid UTF-8, so
        // dumping the line works as the check.
        EXPECT_NO_THROW((void)nlohmann::json(line).dump()) << "the log line is not UTF-8";
        EXPECT_EQ(State(), before);
    }
};

TEST_F(SaveFile, NumbersAtTheEdgesOfTheirFieldsLoadAndRoundTripExactly)
{
    // The text goes inside the chest's "Record" object, and expect changes a default Fields into
    // what the load should give.
    struct Case
    {
        const char* fields;
        std::function<void(Fields&)> expect;
    };
    // Values too small for the field are rounded, not refused: -1e-50 becomes a float -0 and
    // 1e-400 a double 0. A whole number is accepted for a float field, so 18446744073709551615
    // loads as the nearest float, 2 to the power of 64.
    const Case cases[] = {
        {R"("m_Speed": 3.4028235e38)", [](Fields& f) { f.speed = FLOAT_MAX; }},
        // Just short of the point where rounding would give infinity.
        {R"("m_Speed": -3.40282356779733e38)", [](Fields& f) { f.speed = -FLOAT_MAX; }},
        {R"("m_Speed": 1e-45)", [](Fields& f) { f.speed = std::numeric_limits<float>::denorm_min(); }},
        {R"("m_Speed": -1e-50)", [](Fields& f) { f.speed = -0.0f; }},
        {R"("m_Speed": 0.1)", [](Fields& f) { f.speed = 0.1f; }},
        {R"("m_Speed": 5)", [](Fields& f) { f.speed = 5.0f; }},
        {R"("m_Speed": 18446744073709551615)", [](Fields& f) { f.speed = 18446744073709551615.0f; }},
        {R"("m_Time": 1.7976931348623157e308)",
         [](Fields& f) { f.time = std::numeric_limits<double>::max(); }},
        {R"("m_Time": -4.9e-324)", [](Fields& f) { f.time = -std::numeric_limits<double>::denorm_min(); }},
        {R"("m_Time": 1e-400)", [](Fields& f) { f.time = 0.0; }},
        {R"("m_Count": 2147483647)", [](Fields& f) { f.count = std::numeric_limits<int>::max(); }},
        {R"("m_Count": -2147483648, "m_Flag": true)",
         [](Fields& f)
         {
             // The text also sets the flag, so this row covers two fields read from one object.
             f.count = std::numeric_limits<int>::min();
             f.flag = true;
         }},
        {R"("m_Count": -0)", [](Fields& f) { f.count = 0; }},
        {R"("m_Spot": [3.4028235e38, -0.0, 1e-45])",
         [](Fields& f) {
             // 1e-45 is not itself a float. It is nearer to the smallest subnormal, about 1.4e-45,
             // than to 0, so it rounds up.
             f.spot = {FLOAT_MAX, -0.0f, std::numeric_limits<float>::denorm_min()};
         }},
        {R"("m_Marks": [1.7976931348623157e308, -0.0, 5e-324, 0.1, 123456789012345678901234567890])",
         [](Fields& f)
         {
             // The last number has 30 digits and fits no 64-bit integer, so it has to be read as a
             // double. It stands in the list beside numbers with a fraction or an exponent.
             f.marks = {std::numeric_limits<double>::max(), -0.0, std::numeric_limits<double>::denorm_min(),
                        0.1, 123456789012345678901234567890.0};
         }},
        {R"("m_Name": "nul \u0000, \u00fc, \ud83c\udfae", "m_Tags": ["", "\n", "\\"])",
         [](Fields& f)
         {
             // The length is given because the text holds a NUL, where a plain C string would end.
             // It is 15 bytes: 4 + 1 + 2 for "nul ", the NUL and ", ", then 2 for the ü, 2 for ",
             // " and 4 for the character written as a surrogate pair.
             f.name = std::string("nul \0, \xc3\xbc, \xf0\x9f\x8e\xae", 15);
             f.tags = {"", "\n", "\\"};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields);
        // Gives the chest values other than the defaults, so a field that the load failed to
        // replace is noticed.
        Reset();
        // Fields the file leaves out keep the new token's defaults.
        Fields expected;
        c.expect(expected);
        sink.Clear();
        // The four closing braces end Record, chest-1, objects and the whole text. The door is not
        // in the file, which must not stop the load or cause a warning.
        Write(std::string(R"({"version": 1, "objects": {"chest-1": {"Record": {)") + c.fields + "}}}}");
        ASSERT_TRUE(Saves().Load(file));
        EXPECT_EQ(Bits(chestRecord.fields), Bits(expected));

        // What loaded saves, and that file loads back to the very same bits and saves the same text.
        ASSERT_TRUE(Saves().Save(file));
        const std::string saved = Read();
        // Cleared so that the second load has to bring the values back; otherwise the comparison
        // would pass on those left by the first.
        chestRecord.fields = {};
        ASSERT_TRUE(Saves().Load(file));
        EXPECT_EQ(Bits(chestRecord.fields), Bits(expected));
        // The name passed to SaveText does not show up in the result, so the text can be compared
        // with what Save wrote to the file.
        EXPECT_EQ(Saves().SaveText("again"), saved);
        // The entry after << is evaluated just when the check fails, and then there is at least
        // one entry to print.
        EXPECT_TRUE(sink.Entries().empty()) << sink.Entries()[0].text;
    }
}

TEST_F(SaveFile, TransformsAtTheEdgesOfTheFloatRangeComeBack)
{
    // The text has no version and still loads. The rotation of 1e30 degrees is within the range of
    // a float, so it has to be accepted too.
    ASSERT_TRUE(Saves().LoadText(
        R"({"objects": {"door-1": {"Transform": {"m_Position": [3.4028235e38, -3.4028235e38, 1e-45], "m_Rotation": [0, 1e30, 0]}}}})",
        "edge.json"));
    const Vec3 edge{FLOAT_MAX, -FLOAT_MAX, std::numeric_limits<float>::denorm_min()};
    EXPECT_EQ(Bits(door.GetPosition()), Bits(edge));

    const std::optional<std::string> first = Saves().SaveText("first");
    ASSERT_TRUE(first.has_value());
    // Moves the door away, so the position checked next can come from the loaded text alone.
    door.SetPosition({});
    ASSERT_TRUE(Saves().LoadText(*first, "first"));
    EXPECT_EQ(Bits(door.GetPosition()), Bits(edge));
    const std::optional<std::string> second = Saves().SaveText("second");
    ASSERT_TRUE(second.has_value());
    // The rotation goes through the object's quaternion and back to degrees, so it is compared near.
    const auto transform = [](const std::string& text)
    { return nlohmann::json::parse(text)["objects"]["door-1"]["Transform"]; };
    // The position is compared exactly as it stands in the JSON, since it should pass through
    // saving and loading unchanged.
    EXPECT_EQ(transform(*first)["m_Position"], transform(*second)["m_Position"]);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(transform(*first)["m_Rotation"][k].get<double>(),
                    transform(*second)["m_Rotation"][k].get<double>(), 1e-3);
    EXPECT_TRUE(sink.Entries().empty());
}

TEST_F(SaveFile, NumbersBeyondTheirFieldAreRefusedAndNothingIsApplied)
{
    const auto file = [](const std::string& more)
    {
        // The door's part is valid and comes first with values that Reset does not use, so
        // applying it before the chest's bad number is met would change the state. The text passed
        // in lands inside "objects".
        return R"({"version": 1, "objects": {"door-1": {"Transform": {"m_Position": [7, 7, 7]}, "Record": {"m_Count": 7}}, )" +
               more + "}}";
    };
    struct Case
    {
        // Owns its text because file() returns a temporary string, to which a plain pointer would
        // dangle after the initialiser.
        std::string text;
        const char* fragment;
    };
    // -3.4028236e38 lies past the halfway point to the next power of two, about 3.40282357e38, and
    // would round to infinity. The reported column is where the number starts: 138 characters come
    // before 1e400, so it is at column 139. List positions in a path count from 0, so /m_X/1/1 is
    // the second item of the second list.
    const Case cases[] = {
        {file(R"("chest-1": {"Record": {"m_Speed": 1e308}})"),
         ": /objects/chest-1/Record: field m_Speed: 1e+308 is beyond the range of a 32-bit float "
         "(±3.4028235e38)"},
        {file(R"("chest-1": {"Record": {"m_Speed": -3.4028236e38}})"),
         "field m_Speed: -3.4028236e+38 is beyond the range of a 32-bit float"},
        {file(R"("chest-1": {"Record": {"m_Spot": [0, 1e39, 0]}})"),
         "/objects/chest-1/Record: field m_Spot (y): 1e+39 is beyond the range of a 32-bit float"},
        {file(R"("chest-1": {"Transform": {"m_Position": [0, 0, 1e300]}})"),
         "/objects/chest-1/Transform: field m_Position (z): 1e+300 is beyond the range of a 32-bit float"},
        {file(R"("chest-1": {"Record": {"m_Count": 2147483648}})"),
         "field m_Count: 2147483648 is beyond the range of a 32-bit integer (-2147483648 to 2147483647)"},
        {file(R"("chest-1": {"Record": {"m_Count": -2147483649}})"), "field m_Count: -2147483649 is beyond"},
        {file(R"("chest-1": {"Record": {"m_Count": 18446744073709551615}})"),
         "field m_Count: 18446744073709551615 is beyond"},
        {file(R"("chest-1": {"Record": {"m_Count": 1e10}})"),
         "field m_Count: expected a whole number, found the number 1e+10"},
        {file(R"("chest-1": {"Record": {"m_Count": 99999999999999999999}})"),
         "field m_Count: expected a whole number"},
        // Numbers too large even for a double fail wherever they are, known field or not.
        {file(R"("chest-1": {"Record": {"m_Time": 1e400}})"),
         "/objects/chest-1/Record/m_Time at line 1, column 139: the number 1e400 is too large for a save "
         "file"},
        {file(R"("chest-1": {"Record": {"m_Marks": [0, -1e400]}})"),
         "/objects/chest-1/Record/m_Marks/1 at line 1"},
        {file(R"("chest-1": {"Transform": {"m_Rotation": [1e999, 0, 0]}})"),
         "/objects/chest-1/Transform/m_Rotation/0 at line 1"},
        {file(R"("ghost": {"Elsewhere": {"m_X": [[1], [2, 1e999]]}})"),
         "/objects/ghost/Elsewhere/m_X/1/1 at line 1"},
        {R"({"version": 1e400, "objects": {}})",
         "/version at line 1, column 13: the number 1e400 is too large"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.text, c.fragment);
}

TEST_F(SaveFile, AStateHoldingNaNOrInfinityIsNotSavedAndTheEarlierFileSurvives)
{
    // Writes a good file first, so the failed saves below have something they could damage.
    ASSERT_TRUE(Saves().Save(file));
    const std::string earlier = Read();
    EXPECT_EQ(Saves().SaveText("same"), earlier);
    struct Case
    {
        const char* name;
        // Run after Reset, so that one value alone is bad and the message has to name exactly that
        // one.
        std::function<void()> spoil;
        const char* fragment;
    };
    const Case cases[] = {
        {"float", [&] { chestRecord.fields.speed = NOT_A_NUMBER; },
         "the object \"Chest\" (save id \"chest-1\"), memory Record, field m_Speed is NaN"},
        {"double", [&] { chestRecord.fields.time = INF; },
         "(save id \"chest-1\"), memory Record, field m_Time is infinity"},
        {"Vec3", [&] { chestRecord.fields.spot.y = -INF; }, "memory Record, field m_Spot (y) is -infinity"},
        {"list",
         [&] {
             // Elements are counted from 0, so the NaN in second place is reported as element 1.
             chestRecord.fields.marks = {1.0, NOT_A_NUMBER};
         },
         "memory Record, field m_Marks (element 1) is NaN"},
        {"transform",
         [&] {
             door.SetPosition({0, 0, INF});
         },
         "the object \"Door\" (save id \"door-1\"), memory Transform, field m_Position (z) is infinity"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the bad value of the case before; otherwise the save could stop at that one and
        // report the wrong field.
        Reset();
        c.spoil();
        sink.Clear();
        EXPECT_FALSE(Saves().Save(file));
        ASSERT_EQ(sink.Entries().size(), 1u);
        // A failed save is logged as an error, whereas a refused load is a warning.
        EXPECT_EQ(sink.Entries()[0].level, LogLevel::Error);
        EXPECT_TRUE(sink.Contains("cannot save " + file.string())) << sink.Entries()[0].text;
        EXPECT_TRUE(sink.Contains(c.fragment)) << sink.Entries()[0].text;
        // The bytes must be those of the good save, and no temporary file may be left beside it.
        EXPECT_EQ(Read(), earlier);
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
        EXPECT_FALSE(Saves().SaveText("text").has_value());
    }
}

TEST_F(SaveFile, ATruncatedFileSaysWhereItEndsAndAppliesNothing)
{
    // Filled lists give the text more kinds of places to be cut in: inside strings, numbers and
    // lists as well as between keys.
    doorRecord.fields.tags = {"window", "safe"};
    chestRecord.fields.marks = {0.25, -7};
    const std::optional<std::string> full = Saves().SaveText("full");
    ASSERT_TRUE(full.has_value());
    // The loop below depends on this ending: with a single line end after the last brace, dropping
    // one byte still leaves complete JSON.
    ASSERT_TRUE(full->ends_with("}\n"));
    // Makes the objects differ from the saved text, so that even a partly applied load would
    // change the state.
    doorRecord.fields = {};
    chestRecord.fields = {};
    door.SetPosition({9, 9, 9});
    const std::string before = State();
    // Every cut short of the final line end leaves the JSON unfinished.
    for (std::size_t length = 0; length + 1 < full->size(); ++length)
    {
        SCOPED_TRACE("the first " + std::to_string(length) + " bytes");
        sink.Clear();
        EXPECT_FALSE(Saves().LoadText(std::string_view(*full).substr(0, length), "slot.json"));
        ASSERT_EQ(sink.Entries().size(), 1u);
        // An empty text has a message of its own, because there is no position at which it could
        // be said to end.
        EXPECT_TRUE(sink.Contains(length == 0 ? "slot.json: the file is empty"
                                              : "slot.json: the file ends early at line "))
            << sink.Entries()[0].text;
        EXPECT_EQ(State(), before);
    }

    // Columns count characters: the ë is two bytes.
    ExpectRefused("{\n  \"objects\": {\n    \"door-1\": {\"Record\": {\"m_Name\": \"Zo\xc3\xab",
                  ": the file ends early at line 3, column 41 (after 58 bytes)");
    // A number cut off after its point counts as an early end and not as invalid JSON. The text
    // has 48 characters, so the end is at column 49.
    ExpectRefused("{\"objects\": {\"door-1\": {\"Record\": {\"m_Speed\": 1.",
                  "the file ends early at line 1, column 49");
}

TEST_F(SaveFile, AFileThatIsNotASaveSaysWhatIsWrongAndWhere)
{
    struct Case
    {
        std::string text;
        const char* fragment;
    };
    // Invalid JSON is reported at the character that no longer fits: in "{ not json" the n could
    // begin null, so the o at column 4 is named. In paths, a slash in a key is written ~1 and a
    // tilde ~0, which turns a/b~c into a~1b~0c, and a line feed is shown as \x0a. Shapes are
    // checked for ghost too, although the scene has no object with that save id.
    const Case cases[] = {
        {"{ not json", "is not a save file: invalid JSON at line 1, column 4 (byte offset 3)"},
        {"{\"objects\": {}}\n x", "is not a save file: invalid JSON at line 2, column 2"},
        {"{\"objects\": {\"d\xc3\xa9\": [1, 2,]}}", "invalid JSON at line 1, column 26"},
        // Bytes that are not UTF-8 are shown escaped, so the log line stays readable.
        {"{\"objects\": {\"\xff\": {}}}", "invalid JSON at line 1, column 15 (byte offset 14): "},
        {"{\"objects\": {\"\xff\": {}}}", "\\xff"},
        {"[1, 2]", "is not a save file: expected an object at the top, found a list"},
        {R"({"version": 1})", "is not a save file: expected an object of saved objects at /objects"},
        {R"({"objects": []})", "expected an object of saved objects at /objects"},
        {R"({"version": 2, "objects": {}})", ": /version: expected version 1, found the number 2"},
        {R"({"version": "1", "objects": {}})", ": /version: expected version 1, found the text \"1\""},
        {R"({"objects": {"door-1": 5}})",
         ": /objects/door-1: expected an object of memories, found the number 5"},
        {R"({"objects": {"ghost": {"Record": [1]}}})",
         ": /objects/ghost/Record: expected an object of fields, found a list"},
        {R"({"objects": {"a/b~c": null}})", ": /objects/a~1b~0c: expected an object of memories, found null"},
        {R"({"objects": {"a\nb": true}})", ": /objects/a\\x0ab: expected an object of memories, found true"},
        {R"({"objects": {"door-1": {}, "door-1": {}}})", ": /objects/door-1: this key appears twice"},
        {R"({"objects": {"door-1": {"Record": {"m_Count": 1, "m_Count": 2}}}})",
         ": /objects/door-1/Record/m_Count: this key appears twice"},
        {R"({"objects": {"door-1": {"Record": {"m_Tags": ["a", 3]}}}})",
         ": /objects/door-1/Record: field m_Tags: expected a list of texts, but element 1 is the number 3"},
        {R"({"objects": {"door-1": {"Record": {"m_Spot": [1, 2]}}}})",
         ": /objects/door-1/Record: field m_Spot: expected [x, y, z], found a list"},
        {R"({"objects": {"door-1": {"Record": {"m_Flag": "yes"}}}})",
         ": /objects/door-1/Record: field m_Flag: expected true or false, found the text \"yes\""},
    };
    for (const Case& c : cases)
        ExpectRefused(c.text, c.fragment);
}

TEST_F(SaveFile, DeeplyNestedTextIsRefusedWithoutExhaustingTheStack)
{
    // Deep enough that a reader calling itself once per level would need 200000 nested calls. The
    // closed text is refused for its shape and the unclosed one for ending early.
    constexpr std::size_t DEPTH = 200000;
    ExpectRefused(R"({"objects": {"ghost": )" + std::string(DEPTH, '[') + std::string(DEPTH, ']') + "}}",
                  "/objects/ghost: expected an object of memories, found a list");
    ExpectRefused(R"({"objects": {"ghost": )" + std::string(DEPTH, '['), "the file ends early at line 1");
}

TEST_F(SaveFile, SomethingOtherThanAFileAtThePathIsReported)
{
    // Puts a directory where the file should be. ExpectRefused does not suit this case, as it
    // begins by writing a file to the same path.
    fs::create_directories(file);
    sink.Clear();
    EXPECT_FALSE(Saves().Load(file));
    EXPECT_TRUE(sink.Contains(file.string() + " is not a regular file; nothing was loaded"));
}

} // namespace
} // namespace vigil
