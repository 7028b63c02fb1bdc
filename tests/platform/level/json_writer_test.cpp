/*
 * Compares the text JsonWriter produces, character for character, with what is expected for small
 * records. A record hands its fields, name and value, to a visitor in Describe; the writer follows
 * those calls, going down into nested records and lists, so the order of the calls is the order of
 * the members. Lists of records need their element type registered on the writer first, which the
 * fixture does. When a value cannot be written, the result is nullopt and the optional error text
 * gives the path to the field.
 */
#include "platform/level/JsonWriter.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

// Used as a single nested record and as a list element. Both constructor arguments have defaults,
// so a pause left out is still written, as 0.
struct Waypoint : Describable
{
    Vec2 m_Spot;
    float m_Pause = 0.0f;
    Waypoint(Vec2 spot = {}, float pause = 0.0f) : m_Spot(spot), m_Pause(pause) {}
    void Describe(FieldVisitor& v) override
    {
        v("m_Spot", m_Spot);
        v("m_Pause", m_Pause);
    }
};

// Does not override Describe, so no field is reported and the record is written as {}.
struct Empty : Describable
{
};

struct Guard : Describable
{
    bool m_Alert = true;
    int m_Count = -3;
    // This is 2^53 + 1, the first whole number a double cannot hold; written by way of a double it
    // would end in 992.
    std::int64_t m_Seed = 9007199254740993;
    // Must be written as 0.1. Widened to a double first, it would come out as 0.10000000149011612.
    float m_Speed = 0.1f;
    double m_Range = 0.1;
    // Mixes a letter outside ASCII, which is written as it is, with quotes, which need a
    // backslash.
    std::string m_Name = "Ayşe \"Eye\"";
    Vec3 m_Home{1.5f, 0.0f, -2.0f};
    Rgba m_Tint{1.0f, 0.5f, 0.25f, 1.0f};
    Waypoint m_First{{3.0f, 4.0f}, 1.0f};
    Empty m_Nothing;
    std::vector<Waypoint> m_Route{Waypoint({0.0f, 1.0f}, 0.5f), Waypoint({2.0f, 0.0f})};
    std::vector<int> m_Marks{1, 2};
    // vector<bool> hands out proxy objects instead of references to bool, so it cannot be treated
    // like the other lists.
    std::vector<bool> m_Flags{true, false};
    std::vector<float> m_Silence;
    std::vector<std::string> m_Words{"a"};

    void Describe(FieldVisitor& v) override
    {
        v("m_Alert", m_Alert);
        v("m_Count", m_Count);
        v("m_Seed", m_Seed);
        v("m_Speed", m_Speed);
        v("m_Range", m_Range);
        v("m_Name", m_Name);
        v("m_Home", m_Home);
        v("m_Tint", m_Tint);
        v("m_First", m_First);
        v("m_Nothing", m_Nothing);
        v("m_Route", m_Route);
        v("m_Marks", m_Marks);
        v("m_Flags", m_Flags);
        v("m_Silence", m_Silence);
        v("m_Words", m_Words);
    }
};

struct JsonWriting : testing::Test
{
    JsonWriter writer;
    // Must come before a vector<Waypoint> is written, or the writer refuses the list. A single
    // Waypoint field needs no such call.
    JsonWriting() { writer.RecordList<Waypoint>(); }
};

TEST_F(JsonWriting, EveryFieldTypeCompact)
{
    Guard guard;
    EXPECT_EQ(writer.Write(guard, JsonStyle::Compact),
              "{\"m_Alert\":true,\"m_Count\":-3,\"m_Seed\":9007199254740993,\"m_Speed\":0.1,\"m_Range\":0.1,"
              "\"m_Name\":\"Ayşe \\\"Eye\\\"\",\"m_Home\":{\"x\":1.5,\"y\":0,\"z\":-2},"
              "\"m_Tint\":{\"r\":1,\"g\":0.5,\"b\":0.25,\"a\":1},\"m_First\":{\"m_Spot\":{\"x\":3,\"y\":4},\"m_Pause\":1},"
              "\"m_Nothing\":{},\"m_Route\":[{\"m_Spot\":{\"x\":0,\"y\":1},\"m_Pause\":0.5},"
              "{\"m_Spot\":{\"x\":2,\"y\":0},\"m_Pause\":0}],\"m_Marks\":[1,2],\"m_Flags\":[true,false],"
              "\"m_Silence\":[],\"m_Words\":[\"a\"]}");
}

// Each level is indented by two spaces and a space follows the colon. An empty list or record
// stays closed on its line, without a break inside. The compact form of the same record has no
// spaces at all.
TEST_F(JsonWriting, IndentedPutsEachMemberOnItsOwnLine)
{
    struct Small : Describable
    {
        int m_A = 1;
        Waypoint m_B{{1.0f, 2.0f}, 0.0f};
        std::vector<int> m_C{7, 8};
        std::vector<int> m_D;
        Empty m_E;
        void Describe(FieldVisitor& v) override
        {
            v("m_A", m_A);
            v("m_B", m_B);
            v("m_C", m_C);
            v("m_D", m_D);
            v("m_E", m_E);
        }
    } small;
    EXPECT_EQ(writer.Write(small, JsonStyle::Indented), R"({
  "m_A": 1,
  "m_B": {
    "m_Spot": {
      "x": 1,
      "y": 2
    },
    "m_Pause": 0
  },
  "m_C": [
    7,
    8
  ],
  "m_D": [],
  "m_E": {}
})");
    EXPECT_EQ(writer.Write(small, JsonStyle::Compact),
              R"({"m_A":1,"m_B":{"m_Spot":{"x":1,"y":2},"m_Pause":0},"m_C":[7,8],"m_D":[],"m_E":{}})");
}

struct One : Describable
{
    float m_F = 0.0f;
    double m_D = 0.0;
    std::string m_S;
    void Describe(FieldVisitor& v) override
    {
        v("m_F", m_F);
        v("m_D", m_D);
        v("m_S", m_S);
    }
};

// A number gets the fewest digits that still read back as the same value in its own type, float or
// double.
TEST_F(JsonWriting, NumbersAreShortestForTheirOwnWidth)
{
    struct Case
    {
        float f;
        double d;
        std::string text;
    };
    // A third needs 8 digits as a float and 16 as a double. A float's 0.1 cast to double keeps the
    // float's rounding error, so it needs 17 digits. Negative zero keeps its sign, and whole
    // values carry no decimal point.
    const Case cases[] = {
        {0.1f, 0.1, R"({"m_F":0.1,"m_D":0.1,"m_S":""})"},
        {1.0f / 3.0f, 1.0 / 3.0, R"({"m_F":0.33333334,"m_D":0.3333333333333333,"m_S":""})"},
        {0.1f, static_cast<double>(0.1f), R"({"m_F":0.1,"m_D":0.10000000149011612,"m_S":""})"},
        {-0.0f, 1e300, R"({"m_F":-0,"m_D":1e+300,"m_S":""})"},
        {16777216.0f, 123456789.0, R"({"m_F":16777216,"m_D":123456789,"m_S":""})"},
        {std::numeric_limits<float>::denorm_min(), -2.5, R"({"m_F":1e-45,"m_D":-2.5,"m_S":""})"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        One one;
        one.m_F = c.f;
        one.m_D = c.d;
        EXPECT_EQ(writer.Write(one, JsonStyle::Compact), c.text);
    }
}

TEST_F(JsonWriting, StringsAreEscapedAndAlwaysValidUtf8)
{
    struct Case
    {
        std::string given;
        std::string written;
    };
    // The length 4 is passed because the literal would otherwise end at its leading null. Control
    // characters below 0x20 are escaped, while 0x7F and the slash stay as they are. In malformed
    // UTF-8 each bad byte becomes one U+FFFD (EF BF BD): the three bytes of the encoded surrogate
    // give three of them.
    const Case cases[] = {
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
        {std::string("\0\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001f\x7F\""},
        {"şğüİı €𝄞", "\"şğüİı €𝄞\""},
        {"/", "\"/\""},
        {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
        {"cut \xC5", "\"cut \xEF\xBF\xBD\""},
        {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate \xED\xA0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"too high \xF4\x90\x80\x80", "\"too high \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        One one;
        one.m_S = c.given;
        EXPECT_EQ(writer.Write(one, JsonStyle::Compact), R"({"m_F":0,"m_D":0,"m_S":)" + c.written + "}");
    }
}

// Neither Describable nor a type the writer knows, yet the visitor accepts it at compile time; the
// refusal comes at run time.
struct Unknown
{
};

struct Refused : Describable
{
    Waypoint m_Fine;
    std::vector<Waypoint> m_Route{Waypoint(), Waypoint()};
    Unknown m_Mystery;
    // Off by default, so that the other cases fail on their own fault and not on the mystery
    // field.
    bool m_WithMystery = false;
    void Describe(FieldVisitor& v) override
    {
        v("m_Fine", m_Fine);
        v("m_Route", m_Route);
        if (m_WithMystery)
            v("m_Mystery", m_Mystery);
    }
};

TEST_F(JsonWriting, RefusesWhatJsonCannotHoldNamingTheField)
{
    struct Case
    {
        const char* name;
        std::function<void(Refused&)> spoil;
        std::string error;
    };
    // Each case spoils one field of an otherwise writable record. List positions in the path count
    // from 0, so m_Route[1].m_Spot.y becomes /m_Route/1/m_Spot/y.
    const Case cases[] = {
        {"an unknown type", [](Refused& r) { r.m_WithMystery = true; },
         "/m_Mystery: a field of a type the JSON writer does not know"},
        {"infinity deep in a list", [](Refused& r) { r.m_Route[1].m_Spot.y = std::numeric_limits<float>::infinity(); },
         "/m_Route/1/m_Spot/y: a number that is not finite, which JSON cannot hold"},
        {"not a number", [](Refused& r) { r.m_Fine.m_Pause = std::numeric_limits<float>::quiet_NaN(); },
         "/m_Fine/m_Pause: a number that is not finite, which JSON cannot hold"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Refused record;
        c.spoil(record);
        std::string error;
        EXPECT_EQ(writer.Write(record, JsonStyle::Indented, &error), std::nullopt);
        EXPECT_EQ(error, c.error);
    }
    // The error argument may be left out; the result is still nullopt. This also covers a double
    // and the negative infinity.
    One one;
    one.m_D = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(writer.Write(one, JsonStyle::Compact), std::nullopt);
}

// Uses a bare writer instead of the fixture, whose constructor would have registered Waypoint. The
// single m_Fine comes first and passes, so the error names m_Route.
TEST(JsonWriter, AListOfRecordsNotTaughtIsRefused)
{
    Refused record;
    std::string error;
    EXPECT_EQ(JsonWriter().Write(record, JsonStyle::Compact, &error), std::nullopt);
    EXPECT_EQ(error, "/m_Route: a field of a type the JSON writer does not know");
}

} // namespace
} // namespace vigil
