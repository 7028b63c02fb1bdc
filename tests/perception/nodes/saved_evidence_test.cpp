// The saved form of a perception's evidence memory: a snapshot keeps the tags remembered as
// tampered, and restoring adds them, quietly, to what the perception remembers.
#include "perception/core/Perception.h"
#include "perception/nodes/MemoryEvidences.h"
#include "platform/app/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/SaveSystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

using Tags = std::vector<std::pair<std::string, bool>>;

// Checks how a guard's evidence tags go into a save and come back. The fixture gives the guard a
// perception without sensors and a Remember component holding the evidence memory; tests fill the
// cortex, then call the memory directly or go through SaveSystem with a file in a temporary
// folder. Log entries are recorded and noticed evidence is counted, so a test can show that a
// restore stayed quiet.
struct SavedEvidence : testing::Test
{
    Runtime runtime{1};
    RecordingLogSink log;
    // The process id keeps test processes running side by side out of each other's folder; tests
    // in one process share the path, so TearDown removes it.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vigil-evidence-" + std::to_string(::getpid()));
    std::filesystem::path file = folder / "slot.json";
    SceneObject& guardObject = runtime.GetScene().CreateObject("Guard");
    Perception& guard = guardObject.AddConfiguredComponent<Perception>([](Perception& p) { p.m_Sensors.m_Sensors.clear(); });
    int notices = 0;

    void SetUp() override
    {
        runtime.GetLog().SetSink(&log);
        guardObject.AddConfiguredComponent<Remember>([](Remember& r) {
            // This id is the guard's key in the save file, so the hand-written JSON in the tests
            // must use the same one.
            r.m_SaveId = "guard-1";
            r.m_Memories.emplace_back(std::make_unique<MemoryEvidences>());
        });
        guard.EventNoticeEvidence.Add([this](SceneObject*) { ++notices; });
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void Remembers(const Tags& tags)
    {
        // Tags go in one at a time in list order, which the tests compare. A false entry is still
        // remembered, as untampered.
        for (const auto& [tag, tampered] : tags)
            guard.GetCortex().SetEvidence(tag, tampered);
    }
    void Write(const std::string& text)
    {
        // An ofstream does not create missing directories, so the folder has to exist first.
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // Load.
        std::ofstream(file) << text;
    }
    std::string Read() const
    {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SavedEvidence, ASnapshotListsTheTamperedTagsInMemoryOrder)
{
    Remembers({{"window", true}, {"door", false}, {"safe", true}});
    const MemoryEvidences memory;
    const std::unique_ptr<SaveToken> token = memory.GetToken(guardObject);
    const auto* evidences = dynamic_cast<const TokenEvidences*>(token.get());
    ASSERT_NE(evidences, nullptr);
    // The untampered door is left out, and the other two keep the order in which they were
    // remembered.
    EXPECT_EQ(evidences->List(), (std::vector<std::string>{"window", "safe"}));

    SceneObject& crate = runtime.GetScene().CreateObject("Crate");
    const std::unique_ptr<SaveToken> empty = memory.GetToken(crate);
    // An object without a perception still yields a token of the right type; the ASSERT must pass
    // before the static_cast below is valid.
    ASSERT_NE(dynamic_cast<const TokenEvidences*>(empty.get()), nullptr);
    EXPECT_TRUE(static_cast<const TokenEvidences&>(*empty).List().empty()) << "an object without a perception";
    EXPECT_TRUE(TokenEvidences(nullptr).List().empty());
}

TEST_F(SavedEvidence, RestoringAddsTheSavedTagsWithoutEventsAndKeepsTheRest)
{
    // Saved: K tampered, D untampered. Before loading, D became tampered and K was restored.
    Remembers({{"K", true}, {"D", false}});
    ASSERT_TRUE(runtime.Service<SaveSystem>().Save(file));
    const std::string saved = Read();
    EXPECT_NE(saved.find("\"Evidences\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"K\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\"D\""), std::string::npos) << saved;

    // Memory now disagrees with the file on both saved-time tags and holds E, which the file has
    // never seen.
    Remembers({{"K", false}, {"D", true}, {"E", false}});
    ASSERT_TRUE(runtime.Service<SaveSystem>().Load(file));
    // K is in the file and turns tampered again; D and E are not, so they keep their present
    // state. Loading merges and does not replace.
    EXPECT_EQ(guard.EvidenceTags(), (Tags{{"K", true}, {"D", true}, {"E", false}}));
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(guard.GetLastNoticedEvidence(), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SavedEvidence, AFileWrittenByHandIsRestoredInItsOrder)
{
    Remembers({{"old", true}});
    Write(R"({"objects": {"guard-1": {"Evidences": {"m_List": ["vent", "old", "lamp"]}}}})");
    ASSERT_TRUE(runtime.Service<SaveSystem>().Load(file));
    // "old" was already remembered, so it keeps its first place and is not doubled; "vent" and
    // "lamp" follow in file order.
    EXPECT_EQ(guard.EvidenceTags(), (Tags{{"old", true}, {"vent", true}, {"lamp", true}}));
}

TEST_F(SavedEvidence, ABadTokenAppliesNothing)
{
    Remembers({{"kept", true}});
    // Two ways to be malformed: a list whose elements are not strings, and a string where the list
    // belongs.
    const char* files[] = {
        R"({"objects": {"guard-1": {"Evidences": {"m_List": [1, 2]}}}})",
        R"({"objects": {"guard-1": {"Evidences": {"m_List": "vent"}}}})",
    };
    for (const char* text : files)
    {
        SCOPED_TRACE(text);
        Write(text);
        // Cleared each round, so the single entry counted below belongs to this file.
        log.Clear();
        EXPECT_FALSE(runtime.Service<SaveSystem>().Load(file));
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.Contains("m_List")) << (log.Entries().empty() ? "" : log.Entries()[0].text);
        EXPECT_EQ(guard.EvidenceTags(), (Tags{{"kept", true}}));
    }

    // Handed a token of another kind, or an object without a perception, the memory does nothing.
    const MemoryEvidences memory;
    TokenTransform transform;
    // Called directly, since this is how a token of the wrong kind can be handed to the memory.
    memory.OnRemember(guardObject, transform);
    EXPECT_EQ(guard.EvidenceTags(), (Tags{{"kept", true}}));
    TokenEvidences evidences;
    // A valid tag, so only the crate's lack of a perception can keep it from being applied.
    evidences.m_List = {"vent"};
    SceneObject& crate = runtime.GetScene().CreateObject("Crate");
    memory.OnRemember(crate, evidences);
    EXPECT_EQ(guard.EvidenceTags(), (Tags{{"kept", true}}));
    EXPECT_EQ(notices, 0);
}

} // namespace
} // namespace vigil
