/*
 * Checks which actions a text match node starts, in what order, and whether it waits for them. The
 * actions are sequences in the scene that write to one shared list of notes, once before and once
 * after a frame's wait, so the order of the notes tells running in turn from running side by side.
 * Node() builds the node from an input text and an ordered list of keys with their actions.
 */
#include "GameFixture.h"

#include "game/nodes/SwitchNodes.h"
#include "platform/app/Log.h"
#include "platform/runtime/Routine.h"
#include "platform/scripting/SequenceComponent.h"

#include <string>
#include <vector>

namespace vigil::game
{
namespace
{

// Notes its name, then waits a frame.
class Note : public Cloneable<Note, InstructionNode>
{
public:
    // Borrowed from the fixture, which has to outlive the running notes.
    std::vector<std::string>* log = nullptr;
    std::string name;
    Note(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    VIGIL_NODE_INFO("Note", "Test/Note", "")
    Task Run(ScriptArgs) override
    {
        log->push_back(name + " start");
        // The frame between the two entries gives another action the chance to start before this
        // one ends.
        co_await NextFrame();
        log->push_back(name + " end");
    }
};

struct TextMatch : testing_support::GameWorld
{
    std::vector<std::string> notes;
    RecordingLogSink log;

    void SetUp() override { runtime.GetLog().SetSink(&log); }
    SequenceComponent& Action(const std::string& name)
    {
        SceneObject& o = runtime.GetScene().CreateObject(name);
        return o.AddConfiguredComponent<SequenceComponent>(
            [&](SequenceComponent& s) { s.m_Sequence.Add(std::make_unique<Note>(&notes, name)); });
    }
    // The pairs keep their order, which decides the match. The actions are plain pointers, and
    // null stands for a key without an action.
    InstructionTextMatchAction Node(const char* input, std::vector<std::pair<std::string, SequenceComponent*>> keys)
    {
        InstructionTextMatchAction node;
        node.m_InText = ConstantText(input);
        for (auto& [key, action] : keys)
            node.m_CompareList.push_back({key, action});
        return node;
    }
};

TEST_F(TextMatch, ListOrderDecidesAndOnlyTheFirstMatchRunsUnlessAskedForAll)
{
    SequenceComponent& world = Action("world");
    SequenceComponent& hello = Action("hello");
    // "Hello" comes first in the text but "world" comes first in the list, so the result shows
    // which order counts.
    InstructionTextMatchAction node = Node("Hello World", {{"world", &world}, {"hello", &hello}});
    ASSERT_TRUE(RunToEnd(node));
    EXPECT_EQ(notes, (std::vector<std::string>{"world start", "world end"}));

    notes.clear();
    node.m_RunMultiMatches = true;
    ASSERT_TRUE(RunToEnd(node));
    // By default the node waits for one action before it starts the next, so the pairs do not
    // interleave.
    EXPECT_EQ(notes, (std::vector<std::string>{"world start", "world end", "hello start", "hello end"}));

    notes.clear();
    node.WaitToComplete = false;
    // Started as a routine rather than run to its end, because the state after a single frame is
    // what matters.
    runtime.GetRoutines().Start(node.Run(args), &self);
    runtime.Advance(0.02);
    // Stops the test before the indexing below can read past the end.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0], "world start"); // both start before either ends
    EXPECT_EQ(notes[1], "hello start");
}

TEST_F(TextMatch, CaseIsIgnoredUnlessAskedForTurkishLettersIncluded)
{
    SequenceComponent& city = Action("city");
    struct Case
    {
        const char* input;
        const char* key;
        bool caseSensitive;
        bool runs;
    };
    // A key may match part of a word: "ŞEHİR" is found in "Şehirde" once both are folded. Folding
    // only the ASCII letters would miss İ and Ş. The third case repeats the second with case
    // counting, and the match is gone.
    const Case cases[] = {
        {"İSTANBUL'A GİDİYORUM", "istanbul", false, true},
        {"Şehirde ışıklar", "ŞEHİR", false, true},
        {"Şehirde ışıklar", "ŞEHİR", true, false},
        {"anything", "", true, true}, // an empty key is in every text
        {"Ankara", "izmir", false, false},
    };
    for (const Case& c : cases)
    {
        notes.clear();
        InstructionTextMatchAction node = Node(c.input, {{c.key, &city}});
        node.m_UseCaseSensitive = c.caseSensitive;
        ASSERT_TRUE(RunToEnd(node));
        EXPECT_EQ(!notes.empty(), c.runs) << c.input << " / " << c.key;
    }
}

TEST_F(TextMatch, AMatchWithoutAnActionWarnsAndTheScanGoesOn)
{
    SequenceComponent& second = Action("second");
    // Matching several keys is not switched on, yet "two" still runs, so a match without an action
    // does not use up the single match allowed.
    InstructionTextMatchAction node = Node("one two", {{"one", nullptr}, {"two", &second}});
    ASSERT_TRUE(RunToEnd(node));
    EXPECT_TRUE(log.Contains("Text Match Action in Self : match [one] found but action is not assigned(null)"));
    EXPECT_EQ(notes, (std::vector<std::string>{"second start", "second end"}));
}

} // namespace
} // namespace vigil::game
