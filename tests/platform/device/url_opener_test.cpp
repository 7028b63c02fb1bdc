// Which URLs the openers accept, what the headless one keeps and traces, and that the xdg-open one
// hands the URL over as a single argument, whatever shell syntax it holds.
#include "platform/app/Log.h"
#include "platform/app/TempFolder.h"
#include "platform/device/UrlOpenerHost.h"
#include "platform/device/XdgUrlOpener.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace vigil::test
{
namespace
{

TEST(UrlCheck, OnlyWellFormedUrlsOfTheStoreAndWebSchemesPass)
{
    struct Case
    {
        std::string url;
        bool openable;
    };
    // The case with the zero byte gives its length, 22: 20 characters up to the slash, the zero
    // byte and the x. Without the length the string would end at the zero byte and become an
    // address that passes. The last two cases cover the delete character and bytes beyond ASCII.
    const std::vector<Case> cases = {
        {"http://example.com", true},
        {"https://example.com/games/vigil?ref=menu#top", true},
        {"market://details?id=com.example.vigil", true},
        {"itms-apps://apps.apple.com/app/id123456789", true},
        {"HTTPS://example.com", false}, // the scheme is matched as written
        {"Market://details?id=x", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com", false},
        {"", false},
        {"https:", false},
        {"https:example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"example.com", false},
        {"https://example.com/a b", false},
        {" https://example.com", false},
        {"https://example.com/\n", false},
        {"https://example.com/\tx", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7f", false},
        {"https://ex\xc3\xa4mple.com", false},
    };
    for (const Case& c : cases)
    {
        // UrlForLog keeps control characters out of the label, and UrlRefusal adds the opener's
        // reason when a check fails.
        SCOPED_TRACE("url \"" + UrlForLog(c.url) + "\"");
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << UrlRefusal(c.url);
    }
}

class UrlOpenerTest : public ::testing::Test
{
protected:
    UrlOpenerTest()
    {
        runtime.GetLog().SetSink(&log);
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            // Keeps just the URL, the first field, so the list can be compared directly with what
            // was opened.
            if (e.event == "UrlOpen") traced.push_back(std::get<std::string>(e.fields.at(0).second));
        });
    }
    // The log is destroyed before the runtime, which is declared first, so the runtime must let go
    // of it here.
    ~UrlOpenerTest() override { runtime.GetLog().SetSink(nullptr); }

    Runtime runtime{1};
    RecordingLogSink log;
    std::vector<std::string> traced;
};

TEST_F(UrlOpenerTest, TheHeadlessDefaultKeepsAndTracesWhatItAcceptsAndLogsWhatItRefuses)
{
    UrlOpenerHost& host = runtime.Service<UrlOpenerHost>();
    EXPECT_EQ(host.Headless(), nullptr); // made on first use only
    UrlOpener& opener = host.Opener();
    // Opener() hands out the very object that Headless() points to, so what is opened through this
    // reference shows up in Headless()->Opened() below.
    ASSERT_EQ(&opener, host.Headless());
    EXPECT_TRUE(opener.Open("market://details?id=com.example.vigil"));
    EXPECT_FALSE(opener.Open("javascript:alert(1)\nsecond line"));
    EXPECT_TRUE(opener.Open("https://example.com/"));

    const std::vector<std::string> expected = {"market://details?id=com.example.vigil", "https://example.com/"};
    EXPECT_EQ(host.Headless()->Opened(), expected);
    EXPECT_EQ(traced, expected);
    // The line break in the refused URL is logged as "?", so one refusal stays on one line of the
    // log.
    ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("javascript:alert(1)?second line")) << log.Entries()[0].text;

    // The reference taken above is not used after this, because another opener takes its place.
    // The count of 1 below shows that the new one starts with an empty list rather than the two
    // earlier URLs.
    host.Install(nullptr); // back to a fresh headless opener
    EXPECT_TRUE(host.Opener().Open("https://example.org/"));
    EXPECT_EQ(host.Headless()->Opened().size(), 1u);
}

// A stand-in for xdg-open that writes each argument it gets on a line of its own.
class XdgUrlOpenerTest : public UrlOpenerTest
{
protected:
    XdgUrlOpenerTest()
    {
        std::ofstream script(program);
        // The quoted "$@" keeps each argument whole, and printf with %s writes it without
        // interpreting it. Output is appended, so several runs collect in one file, and the "end"
        // line marks where each run stops.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << (temp / "argv").string() << "'\n"
               << "echo end >> '" << (temp / "argv").string() << "'\n";
        // Closed before it is run: this flushes the text, and Linux refuses to execute a file that
        // is still open for writing.
        script.close();
        ::chmod(program.c_str(), 0755);
    }

    std::vector<std::string> Arguments() const
    {
        // If the script never ran there is no file, and the result is simply empty.
        std::ifstream in(temp / "argv");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Must stay above program, whose initializer uses it; members are initialized in the order
    // they are declared.
    TempFolder temp;
    std::filesystem::path program = temp / "fake-xdg-open";
};

TEST_F(XdgUrlOpenerTest, TheUrlArrivesAsOneArgumentWithNothingInItRunByAShell)
{
    XdgUrlOpener opener(runtime, program.string());
    // In a shell ${IFS} expands to white space, so these commands need no literal space, which the
    // URL check would refuse. The URLs therefore pass the check, and a shell evaluating one of the
    // last two would create the "pwned" file.
    const std::vector<std::string> urls = {
        "https://example.com/?q=\"quoted\"&x='single'",
        "https://example.com/;touch${IFS}" + (temp / "pwned").string() + ";",
        "https://example.com/$(touch${IFS}" + (temp / "pwned").string() + ")`id`|cat&&true",
    };
    for (const std::string& url : urls)
    {
        ASSERT_TRUE(opener.Open(url)) << url;
        ASSERT_EQ(opener.WaitAll(), 1u) << url; // one at a time, so the file keeps their order
    }
    // One line per URL before each "end" shows that it arrived as a single argument; a split URL
    // would add lines.
    EXPECT_EQ(Arguments(), (std::vector<std::string>{urls[0], "end", urls[1], "end", urls[2], "end"}));
    EXPECT_FALSE(std::filesystem::exists(temp / "pwned"));
    EXPECT_EQ(traced, urls);
}

TEST_F(XdgUrlOpenerTest, ARefusedUrlOrAMissingProgramStartsNothing)
{
    XdgUrlOpener opener(runtime, program.string());
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_EQ(opener.Running(), 0u);

    XdgUrlOpener missing(runtime, (temp / "no-such-program").string());
    // A program that cannot be started is reported by Open itself, not later through the child's
    // exit.
    EXPECT_FALSE(missing.Open("https://example.com/"));
    EXPECT_EQ(missing.Running(), 0u);
    // The script creates this file whenever it runs, so its absence shows that neither attempt
    // reached it.
    EXPECT_FALSE(std::filesystem::exists(temp / "argv"));
    EXPECT_TRUE(traced.empty());
    // One warning for the refused URL and one for the missing program.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

TEST_F(XdgUrlOpenerTest, EndedChildrenAreReapedWithoutBlocking)
{
    XdgUrlOpener opener(runtime, program.string());
    ASSERT_TRUE(opener.Open("https://example.com/1"));
    ASSERT_TRUE(opener.Open("https://example.com/2"));
    // Running() only lets a child go once waitpid has reaped it; the children end on their own.
    while (opener.Running() > 0)
        std::this_thread::yield();
    errno = 0;
    // With WNOHANG the call returns 0 while a child still runs and a process id if it reaps one.
    // Only -1 together with ECHILD means that no child is left at all.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1); // no zombie left behind
    EXPECT_EQ(errno, ECHILD);
    // Two runs with two lines each, the URL and "end". The children run side by side and may write
    // in either order, so only the number of lines is checked.
    EXPECT_EQ(Arguments().size(), 4u);
}

} // namespace
} // namespace vigil::test
