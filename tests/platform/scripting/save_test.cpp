/*
 * Checks that what an object remembers survives a trip through a save file, that a broken file
 * changes nothing, and that a new save replaces the old one. The door carries a Remember component
 * with two memories: one for its transform and one that copies the Notes list into a token and
 * back. SaveSystem writes the tokens under the door's save id and hands them back on load. A
 * recording sink stands in for the log, so the tests can also check what was reported.
 */
#include "platform/app/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/SaveSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vigil
{
namespace
{

// Remembers a list of texts, as a perception remembers its evidence tags.
class TokenNotes : public SaveToken
{
public:
    std::vector<std::string> m_List;
    // The text given here is the field's key in the file; the broken-file test writes "m_List" by
    // hand and expects it again in the error line.
    void Describe(FieldVisitor& v) override { v("m_List", m_List); }
};

class Notes : public Component
{
public:
    std::vector<std::string> notes;
};

class MemoryNotes : public Cloneable<MemoryNotes, SaveMemory>
{
public:
    VIGIL_NODE_INFO("Notes", "Test/Notes", "")
    std::unique_ptr<SaveToken> GetToken(SceneObject& target) const override
    {
        auto token = std::make_unique<TokenNotes>();
        if (auto* n = target.GetComponent<Notes>())
            token->m_List = n->notes;
        // An object without Notes still yields a token, with an empty list.
        return token;
    }
    // Must make the same class as GetToken, because OnRemember casts the token it gets to
    // TokenNotes without a check.
    std::unique_ptr<SaveToken> NewToken() const override { return std::make_unique<TokenNotes>(); }
    void OnRemember(SceneObject& target, const SaveToken& token) const override
    {
        if (auto* n = target.GetComponent<Notes>())
            n->notes = static_cast<const TokenNotes&>(token).m_List;
    }
};

struct Saving : testing::Test
{
    Runtime runtime;
    RecordingLogSink sink;
    // The process id keeps test processes running side by side from deleting each other's folder
    // in TearDown.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vigil-save-" + std::to_string(::getpid()));
    std::filesystem::path file = folder / "slot1.json";
    SceneObject& door = runtime.GetScene().CreateObject("Door");
    Notes& notes = door.AddComponent<Notes>();

    void SetUp() override
    {
        runtime.GetLog().SetSink(&sink);
        door.AddConfiguredComponent<Remember>([](Remember& r) {
            r.m_SaveId = "door-1";
            r.m_Memories.emplace_back(std::make_unique<MemoryTransform>());
            r.m_Memories.emplace_back(std::make_unique<MemoryNotes>());
        });
    }
    // remove_all accepts a folder that does not exist, so a test that wrote no file still ends
    // cleanly.
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(Saving, TokensRoundTripThroughTheSaveFile)
{
    door.SetPosition({1, 2, 3});
    door.SetEulerAngles({0, 90, 0});
    notes.notes = {"window", "safe"};
    ASSERT_TRUE(runtime.Service<SaveSystem>().Save(file));

    door.SetPosition({9, 9, 9});
    door.SetEulerAngles({0, 0, 0});
    notes.notes.clear();
    ASSERT_TRUE(runtime.Service<SaveSystem>().Load(file));
    EXPECT_NEAR(Vec3::Distance(door.GetPosition(), {1, 2, 3}), 0.0f, 1e-5f);
    // A yaw of 90 degrees points the forward axis along x, so 1 here shows that the rotation came
    // back and not just the position.
    EXPECT_NEAR(door.GetForward().x, 1.0f, 1e-5f);
    EXPECT_EQ(notes.notes, (std::vector<std::string>{"window", "safe"}));
    EXPECT_EQ(sink.Entries().size(), 0u);
}

TEST_F(Saving, ABrokenFileIsReportedAndAppliesNothing)
{
    notes.notes = {"kept"};
    door.SetPosition({4, 0, 0});
    // This test writes the file before any Save has run, and an ofstream does not create missing
    // folders.
    std::filesystem::create_directories(folder);
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // The second text is valid JSON with a usable Transform beside a Notes list that holds
    // numbers, so one token can be read and the other cannot.
    const Case cases[] = {
        {"{ not json", "is not a save file"},
        {R"({"objects": {"door-1": {"Transform": {"m_Position": [0, 0, 0]}, "Notes": {"m_List": [1, 2]}}}})",
         "/objects/door-1/Notes: field m_List: expected a list of texts"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // Load opens it; opening it again empties the previous case's text.
        std::ofstream(file) << c.text;
        sink.Clear();
        EXPECT_FALSE(runtime.Service<SaveSystem>().Load(file));
        ASSERT_EQ(sink.Entries().size(), 1u);
        EXPECT_TRUE(sink.Contains(c.expected)) << sink.Entries()[0].text;
        EXPECT_EQ(notes.notes, (std::vector<std::string>{"kept"}));
        EXPECT_EQ(door.GetPosition(), Vec3(4, 0, 0)); // the good token of the same file was not applied either
    }
}

TEST_F(Saving, ASaveReplacesTheEarlierFileWhole)
{
    notes.notes = {"first"};
    ASSERT_TRUE(runtime.Service<SaveSystem>().Save(file));
    notes.notes = {"second"};
    ASSERT_TRUE(runtime.Service<SaveSystem>().Save(file));
    // No file with the added ".tmp" ending may be left beside the finished save.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    notes.notes.clear();
    ASSERT_TRUE(runtime.Service<SaveSystem>().Load(file));
    EXPECT_EQ(notes.notes, (std::vector<std::string>{"second"}));
}

} // namespace
} // namespace vigil
