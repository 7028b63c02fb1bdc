/*
 * Checks that log lines go both to the sink and, once the trace service has a listener, into trace
 * entries carrying level, text, time and the object concerned. The line logged before that reaches
 * the sink alone.
 */
#include "platform/app/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

TEST(LogTrace, EveryLoggedLineIsATraceEntryAndStillReachesTheSink)
{
    Runtime runtime{1};
    RecordingLogSink sink;
    runtime.GetLog().SetSink(&sink);
    runtime.GetLog().Info("before anyone listens");

    std::vector<TraceEntry> entries;
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
        entries.push_back(e);
        // A listener that logs feeds the sink, not the trace again.
        if (e.event == "Log" && e.object == "Kasa") runtime.GetLog().Info("seen");
    });
    runtime.Advance(0.5);
    SceneObject& safe = runtime.GetScene().CreateObject("Kasa");
    // Non-ASCII text, a tab and a control byte must come through both routes unchanged.
    const std::string turkish = "[Orv Ads] Reklam gösterildi: ödül kazanıldı, İyi şanslar \xC3\xA7\t\x01";
    runtime.GetLog().Warning(turkish);
    runtime.GetLog().Error("kilit açılamadı", &safe); // about the safe: the trace names it

    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].event, "Log");
    EXPECT_EQ(entries[0].object, "");
    EXPECT_DOUBLE_EQ(entries[0].time, 0.5);
    using Fields = std::vector<std::pair<std::string, TraceValue>>;
    EXPECT_EQ(entries[0].fields, (Fields{{"level", std::string("warning")}, {"text", turkish}}));
    EXPECT_EQ(entries[1].object, "Kasa");
    EXPECT_EQ(entries[1].fields, (Fields{{"level", std::string("error")}, {"text", std::string("kilit açılamadı")}}));

    // The error precedes "seen", so the sink receives a line before a listener's reply to it.
    EXPECT_EQ(sink.Entries(), (std::vector<RecordingLogSink::Entry>{{LogLevel::Info, "before anyone listens"},
                                                                     {LogLevel::Warning, turkish},
                                                                     {LogLevel::Error, "kilit açılamadı"},
                                                                     {LogLevel::Info, "seen"}}));
}

} // namespace
} // namespace vigil
