// What `vigil run` prints and traces of a level's story, through the real binary: the object a
// warning is about, the values of point variables, what per-frame work leaves to --all, a debug
// message told once, and the objects game code switches on and off.
#include "VigilProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vigil::cli
{
namespace
{
namespace fs = std::filesystem;

struct PlayedRun
{
    std::string timeline;                   // standard output
    std::vector<std::string> lines;         // of the timeline, each with its spaces squeezed
    std::vector<nlohmann::json> trace;      // the --trace file, entry by entry
    // The trace's entries of that event.
    std::vector<nlohmann::json> Entries(const std::string& event) const
    {
        std::vector<nlohmann::json> found;
        std::copy_if(trace.begin(), trace.end(), std::back_inserter(found),
                     [&](const nlohmann::json& e) { return e["event"] == event; });
        return found;
    }
    // The timeline's lines that contain `part` (matched against the squeezed line).
    std::vector<std::string> Lines(const std::string& part) const
    {
        std::vector<std::string> found;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
        return found;
    }
};

// "    4.017  Bomb     log: info: Boom" -> "4.017 Bomb log: info: Boom"
std::string Squeezed(const std::string& line)
{
    std::istringstream in(line);
    std::string out;
    for (std::string word; in >> word;)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

struct RunTimeline : testing::Test
{
    fs::path root = fs::temp_directory_path() / ("vigil-timeline-" + std::to_string(::getpid()));

    void SetUp() override
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    PlayedRun Play(const std::string& level, const char* seconds, bool all = false) const
    {
        std::ofstream(root / "level.json", std::ios::binary) << level;
        std::vector<std::string> args = {"run", "level.json", "--seconds", seconds, "--trace", "trace.jsonl"};
        if (all)
            args.push_back("--all");
        const test::VigilResult r = test::RunVigil(args, root, root);
        EXPECT_EQ(r.status, 0) << r.err;
        PlayedRun run;
        run.timeline = r.out;
        std::istringstream out(r.out);
        for (std::string line; std::getline(out, line);)
            run.lines.push_back(Squeezed(line));
        std::ifstream trace(root / "trace.jsonl");
        for (std::string line; std::getline(trace, line);)
            run.trace.push_back(nlohmann::json::parse(line));
        return run;
    }
};

// A warning or error about a scene object names it in the timeline's object column and in the trace's
// `object`; one about nothing in particular names none. The text stays the node's own.
TEST_F(RunTimeline, ALineLoggedAboutAnObjectNamesIt)
{
    const PlayedRun run = Play(R"({"navigation": {"enabled": false}, "objects": [
        {"name": "Reader", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"},
            "m_Instructions": [{"type": "InstructionTextMatchAction", "m_InText": "open the door",
                                "m_CompareList": [{"name": "door"}]}]}]},
        {"name": "Shop"},
        {"name": "Seller", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"},
            "m_Instructions": [{"type": "InstructionShowInterstitialAd", "adsControllerObject": "Shop"},
                               {"type": "InstructionLoadBannerAd", "orvAdsGroupControllerObject": "Shop"}]}]},
        {"name": "Finder", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"},
            "m_Instructions": [{"type": "InstructionFindSceneObject", "sceneObjectName": "Crate", "searchFromParent": true}]}]}]})",
                         "0.5");
    struct Case
    {
        const char* text;  // the start of the line
        const char* level;
        std::vector<std::string> objects; // of each line with that text, in order
    };
    const Case cases[] = {
        {"Text Match Action in Reader : match [door] found but action is not assigned(null)", "warning", {"Reader"}},
        // The show node names the object it was given; the banner's load names none.
        {"Orv_AdsGroupController component'i bulunamadı!", "warning", {"Shop", ""}},
        {"Find Scene Object Crate on Finder: there is no parent object", "error", {"Finder"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<std::string> traced, shown;
        for (const nlohmann::json& e : run.Entries("Log"))
            if (e["text"].get<std::string>().rfind(c.text, 0) == 0)
            {
                EXPECT_EQ(e["level"], c.level);
                traced.push_back(e["object"].get<std::string>());
            }
        EXPECT_EQ(traced, c.objects);
        for (const std::string& line : run.Lines(std::string("log: ") + c.level + ": " + c.text))
        {
            const std::string before = line.substr(0, line.find(" log: "));
            shown.push_back(before.find(' ') == std::string::npos ? "" : before.substr(before.find(' ') + 1));
        }
        EXPECT_EQ(shown, c.objects) << run.timeline;
    }
}

// A point variable shows its numbers from its first value on, in the timeline and the trace alike.
TEST_F(RunTimeline, PointVariablesShowTheirNumbers)
{
    const PlayedRun run = Play(R"({"navigation": {"enabled": false}, "globals": {"spawn": [0, 0, -8]}, "objects": [
        {"name": "Crate", "position": [1.5, 0.25, -2], "rotation": [0, 90, 0]},
        {"name": "Clerk", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"},
            "m_Instructions": [
                {"type": "InstructionStoreSceneObjectPosition", "m_SceneObject": "Crate",
                 "m_Target": {"type": "SetPositionGlobalName", "m_Name": "spawn"}},
                {"type": "InstructionStoreSceneObjectRotation", "m_SceneObject": "Crate",
                 "m_Target": {"type": "SetPositionLocalName", "m_Name": "facing"}}]}]}]})",
                         "0.5");
    std::vector<std::string> traced, shown;
    for (const nlohmann::json& e : run.Entries("EventVariableChange"))
        traced.push_back(e["object"].get<std::string>() + " " + e["variable"].get<std::string>() + " " +
                         e["value"].get<std::string>());
    EXPECT_EQ(traced, (std::vector<std::string>{" Global.spawn (0, 0, -8)", " Global.spawn (1.5, 0.25, -2)",
                                                "Clerk facing (0, 90, 0)"}));
    for (const std::string& line : run.Lines("EventVariableChange"))
        shown.push_back(line.substr(line.find("variable=")));
    EXPECT_EQ(shown, (std::vector<std::string>{"variable=Global.spawn value=(0, 0, -8)",
                                               "variable=Global.spawn value=(1.5, 0.25, -2)",
                                               "variable=facing value=(0, 90, 0)"}))
        << run.timeline;
}

// A four-second timer counts its variable down every frame: each store is in the trace, as
// EventVariableTick, but the timeline prints them only with --all. What graphs store stays in it,
// and so does the graph's debug message, once.
TEST_F(RunTimeline, ATimerCountingDownEveryFrameIsLeftToAll)
{
    const std::string level = R"({"navigation": {"enabled": false}, "globals": {"fuse": 0}, "objects": [
        {"name": "Lighter", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"},
            "m_Instructions": [{"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "fuse"}, "m_From": 4}]}]},
        {"name": "Bomb", "components": [{"type": "ScriptTrigger",
            "m_TriggerEvent": {"type": "EventSetupTimer", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "fuse"}},
            "m_Instructions": [
                {"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "blasts"}, "m_From": 1},
                {"type": "InstructionDebugLog", "m_Message": "Boom"}]}]}]})";
    const PlayedRun brief = Play(level, "5"), all = Play(level, "5", true);

    const std::vector<nlohmann::json> ticks = brief.Entries("EventVariableTick");
    ASSERT_GE(ticks.size(), 230u);
    ASSERT_LE(ticks.size(), 250u);
    for (const nlohmann::json& e : ticks)
        EXPECT_EQ(e["variable"], "Global.fuse");
    EXPECT_EQ(ticks.back()["value"], 0);
    std::vector<std::string> changes;
    for (const nlohmann::json& e : brief.Entries("EventVariableChange"))
        changes.push_back(e["variable"].get<std::string>() + "=" + e["value"].dump());
    EXPECT_EQ(changes, (std::vector<std::string>{"Global.fuse=0", "Global.fuse=4", "Global.blasts=1"}));

    EXPECT_TRUE(brief.Lines("EventVariableTick").empty()) << brief.timeline;
    EXPECT_EQ(brief.Lines("EventVariableChange").size(), 3u) << brief.timeline;
    EXPECT_EQ(all.Lines("EventVariableTick").size(), ticks.size());

    // The message: one line under the graph's object, one entry in the trace.
    const std::vector<std::string> boom = brief.Lines("Boom");
    ASSERT_EQ(boom.size(), 1u) << brief.timeline;
    EXPECT_NE(boom[0].find(" Bomb log: info: Boom"), std::string::npos) << boom[0];
    const auto told = std::count_if(brief.trace.begin(), brief.trace.end(), [](const nlohmann::json& e) {
        return e.dump().find("Boom") != std::string::npos;
    });
    EXPECT_EQ(told, 1);
    EXPECT_EQ(brief.Entries("Log").back()["object"], "Bomb");
}

// The version checker's panel, hidden on its first frame and shown when a newer version is
// published, is traced like a graph's switch; an object the level loads inactive and the scent
// markers of a trail (the engine's own pool) are not.
TEST_F(RunTimeline, WhatGameCodeSwitchesOnOrOffIsTracedButTheEnginesOwnTogglesAreNot)
{
    const PlayedRun run = Play(R"({"navigation": {"enabled": false}, "objects": [
        {"name": "Updates", "components": [{"type": "VersionChecker", "versionInfoURL": "https://example.test/version.txt",
                                            "updatePromptPanel": "UpdatePanel"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}]},
        {"name": "UpdatePanel", "parent": "Canvas", "components": [{"type": "RectTransform"}]},
        {"name": "Spare", "active": false},
        {"name": "Walker", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"},
            "m_Instructions": [
                {"type": "InstructionPerceptionEmitScent", "m_Source": "@self", "m_Duration": 0.5},
                {"type": "InstructionSetActive", "m_Object": "Spare", "m_Active": true}]}]}],
        "http": {"responses": [{"url": "https://example.test/version.txt", "body": "1.2.0\n", "delay": 0.5}]}})",
                         "2");
    std::vector<std::string> traced;
    for (const nlohmann::json& e : run.Entries("EventActiveChange"))
        traced.push_back(e["object"].get<std::string>() + " " + e["active"].dump());
    EXPECT_EQ(traced, (std::vector<std::string>{"UpdatePanel false", "Spare true", "UpdatePanel true"}));
    const std::vector<std::string> shown = run.Lines("EventActiveChange");
    ASSERT_EQ(shown.size(), 3u) << run.timeline;
    EXPECT_NE(shown[2].find("UpdatePanel EventActiveChange active=true"), std::string::npos) << shown[2];
}

} // namespace
} // namespace vigil::cli
