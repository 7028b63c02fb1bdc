/*
 * Checks that a Log hands each message and its level to one sink at a time: either a
 * RecordingLogSink that the test inspects, or the default one, which writes to standard error. The
 * tests swap sinks between calls to show where each message ends up.
 */
#include "platform/app/Log.h"

#include <gtest/gtest.h>

namespace vigil
{
namespace
{

TEST(Log, RecordingSinkKeepsEntriesInOrder)
{
    Log log;
    RecordingLogSink sink;
    log.SetSink(&sink);

    log.Info("loading level 3");
    log.Error("missing asset 'door'");
    log.Warning("slow frame");
    log.Info("done");

    const std::vector<RecordingLogSink::Entry> expected = {
        {LogLevel::Info, "loading level 3"},
        {LogLevel::Error, "missing asset 'door'"},
        {LogLevel::Warning, "slow frame"},
        {LogLevel::Info, "done"},
    };
    EXPECT_EQ(sink.Entries(), expected);
    EXPECT_EQ(sink.Count(LogLevel::Info), 2u);
    EXPECT_EQ(sink.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(sink.Count(LogLevel::Error), 1u);
    // Contains matches any part of an entry's text, not just a whole message.
    EXPECT_TRUE(sink.Contains("asset 'door'"));
    EXPECT_FALSE(sink.Contains("window"));

    sink.Clear();
    EXPECT_TRUE(sink.Entries().empty());
    EXPECT_EQ(sink.Count(LogLevel::Info), 0u);
    EXPECT_FALSE(sink.Contains("done"));
}

TEST(Log, DefaultSinkWritesOnePrefixedLinePerCallToStandardError)
{
    Log log;
    testing::internal::CaptureStderr();
    log.Info("a");
    log.Warning("b c");
    // An empty message still produces a line, made of the prefix, a space and the line end.
    log.Error("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "info: a\nwarning: b c\nerror: \n");
}

TEST(Log, ReplacingTheSinkAndRestoringTheDefault)
{
    Log log;
    RecordingLogSink first;
    RecordingLogSink second;

    log.SetSink(&first);
    log.Info("one");
    log.SetSink(&second);
    log.Info("two");
    // Null brings the default sink back; it does not silence the log.
    log.SetSink(nullptr);
    // Capturing starts after "one" and "two", so it would not show them; the size checks below
    // prove that each went to its own sink.
    testing::internal::CaptureStderr();
    log.Warning("three");
    const std::string err = testing::internal::GetCapturedStderr();

    ASSERT_EQ(first.Entries().size(), 1u);
    EXPECT_EQ(first.Entries()[0].text, "one");
    ASSERT_EQ(second.Entries().size(), 1u);
    EXPECT_EQ(second.Entries()[0].text, "two");
    EXPECT_EQ(err, "warning: three\n");
}

TEST(Log, EachLogHasItsOwnSink)
{
    Log a;
    Log b;
    RecordingLogSink sink;
    a.SetSink(&sink);
    testing::internal::CaptureStderr();
    b.Error("from b");
    a.Error("from a");
    // Only b's line is here, so the sink given to a neither took b's message nor let its own
    // through.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: from b\n");
    ASSERT_EQ(sink.Entries().size(), 1u);
    EXPECT_EQ(sink.Entries()[0].text, "from a");
}

} // namespace
} // namespace vigil
