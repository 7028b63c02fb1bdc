// The quest journal: which quests are active, which tasks are done, the events of each change and
// what does not apply changing nothing; and matching a quest.
#include "platform/runtime/Runtime.h"
#include "platform/scripting/QuestJournal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

// The member initialisers run before the constructor's body, so the journal exists when the
// handlers are added. Quests come from the runtime's service, which is why the runtime is declared
// first.
struct QuestJournalTest : testing::Test
{
    QuestJournalTest()
    {
        // The three handlers write to the same vector, so a test can check the order across
        // activations, deactivations and completed tasks.
        journal.EventQuestActivated.Add([this](const Quest& q) { events.push_back("activated " + q.name); });
        journal.EventQuestDeactivated.Add([this](const Quest& q) { events.push_back("deactivated " + q.name); });
        journal.EventTaskCompleted.Add(
            [this](const Quest& q, const std::string& task) { events.push_back("done " + q.name + "/" + task); });
    }

    Runtime runtime{1};
    Quests& quests = runtime.Service<Quests>();
    // A quest is given as its name followed by its task names; the returned reference is what the
    // tests hand to the journal.
    QuestRef key = quests.Add({"Find the key", {"open-door", "take-key"}});
    QuestRef escape = quests.Add({"Escape", {"reach-roof"}});
    QuestJournal& journal = runtime.GetScene().CreateObject("Player").AddComponent<QuestJournal>();
    std::vector<std::string> events;
};

TEST_F(QuestJournalTest, ChangesRaiseTheirEventsOnceAndWhatDoesNotApplyChangesNothing)
{
    // Each call expected to return false must also leave no entry in events, which the comparison
    // further down checks for the whole sequence.
    EXPECT_FALSE(journal.CompleteTask(*key.Get(), "open-door")); // not active yet
    EXPECT_TRUE(journal.Activate(key));
    EXPECT_FALSE(journal.Activate(key));
    EXPECT_TRUE(journal.IsActive(*key.Get()));
    EXPECT_FALSE(journal.IsActive(*escape.Get()));
    EXPECT_TRUE(journal.CompleteTask(*key.Get(), "open-door"));
    EXPECT_FALSE(journal.CompleteTask(*key.Get(), "open-door")); // already done
    EXPECT_FALSE(journal.CompleteTask(*key.Get(), "reach-roof")); // another quest's task
    EXPECT_TRUE(journal.Activate(escape));
    // Leaving and coming back moves the quest behind Escape in the activation order, yet its
    // finished task stays finished.
    EXPECT_TRUE(journal.Deactivate(*key.Get()));
    EXPECT_FALSE(journal.Deactivate(*key.Get()));
    EXPECT_FALSE(journal.CompleteTask(*key.Get(), "take-key")); // inactive again
    EXPECT_TRUE(journal.Activate(key));
    EXPECT_TRUE(journal.IsTaskCompleted(*key.Get(), "open-door")); // kept across the break
    EXPECT_FALSE(journal.IsTaskCompleted(*key.Get(), "take-key"));
    EXPECT_FALSE(journal.Activate(QuestRef()));

    // Five entries for the five changing calls that returned true; the refused ones add nothing.
    const std::vector<std::string> expected = {"activated Find the key", "done Find the key/open-door",
                                               "activated Escape", "deactivated Find the key",
                                               "activated Find the key"};
    EXPECT_EQ(events, expected);
    const std::vector<QuestRef> active = journal.ActiveQuests();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].Name(), "Escape"); // in order of activation
    EXPECT_EQ(active[1].Name(), "Find the key");
}

TEST_F(QuestJournalTest, AQuestDeclaredAgainIsTheSameQuestAndOldReferencesStayWhole)
{
    journal.Activate(key);
    // The new declaration shares the name but has a third task. The journal treats it as the quest
    // activated through the older reference, so identity does not depend on the task list.
    const QuestRef again = quests.Add({"Find the key", {"open-door", "take-key", "leave"}});
    EXPECT_TRUE(journal.IsActive(*again.Get()));
    EXPECT_EQ(key.Get()->tasks.size(), 2u); // the earlier declaration, unchanged
    // "leave" exists in the newer declaration alone, so the tasks are looked up in the quest that
    // is passed in.
    EXPECT_TRUE(journal.CompleteTask(*again.Get(), "leave"));
}

TEST_F(QuestJournalTest, AHandlerMayDetachWhileATaskIsCompleted)
{
    int calls = 0;
    // Captured by reference, so the handler sees the id assigned after Add returns and can remove
    // itself while the event is being raised.
    EventConnection once = 0;
    once = journal.EventTaskCompleted.Add([&](const Quest&, const std::string&) {
        ++calls;
        journal.EventTaskCompleted.Remove(once);
    });
    journal.Activate(key);
    journal.CompleteTask(*key.Get(), "open-door");
    journal.CompleteTask(*key.Get(), "take-key");
    EXPECT_EQ(calls, 1);
    // The fixture's own handler still hears the second task, so removing one listener during the
    // event did not disturb the others.
    EXPECT_EQ(events.back(), "done Find the key/take-key");
}

// Needs no runtime: the quests are held by a local Quests, and empty args are enough for matching.
TEST(QuestMatch, AnyOrOneChosenQuest)
{
    Quests quests;
    const QuestRef key = quests.Add({"Find the key", {}});
    const QuestRef escape = quests.Add({"Escape", {}});
    // One row gives the settings of the match and the expected answer for both quests. With m_Any
    // off and no quest chosen, nothing matches.
    struct Case
    {
        const char* what;
        bool any;
        QuestRef chosen;
        bool matchesKey;
        bool matchesEscape;
    };
    const Case cases[] = {
        {"any", true, QuestRef(), true, true},
        {"one", false, key, true, false},
        {"none chosen", false, QuestRef(), false, false},
    };
    const ScriptArgs args;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QuestMatch match;
        match.m_Any = c.any;
        match.m_Quest = c.chosen;
        EXPECT_EQ(match.Match(*key.Get(), args), c.matchesKey);
        EXPECT_EQ(match.Match(*escape.Get(), args), c.matchesEscape);
    }
}

} // namespace
} // namespace vigil
