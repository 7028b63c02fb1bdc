// The headless backend: answers from a script, each on a later frame on the main thread, in order with
// the last repeating, after their delay; cancelling, the body cap and the timeout, the service that
// makes it, and the trace.
#include "net_fixture.h"

#include "platform/net/ScriptedHttpClient.h"

#include <memory>
#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

using Failure = HttpResult::Failure;

// Shared by most tests here. The expected trace lines spell this address out in full, so changing
// it means changing those strings as well.
const std::string VERSION = "https://example.test/version.txt";

// Leaves the error kind and message at their defaults. A 404 built this way still arrives as a
// ProtocolError, because the client works the failure out from the status.
ScriptedHttpAnswer Answer(const std::string& url, long status, std::string body, double delay = 0.0)
{
    ScriptedHttpAnswer a;
    a.url = url;
    a.status = status;
    a.body = std::move(body);
    a.delay = delay;
    return a;
}

// Sets no body or delay. With an empty message the client supplies its own text, as the table in
// WhatEachAnswerGives shows for a connection error and for status 500.
ScriptedHttpAnswer Error(const std::string& url, Failure kind, std::string message = "", long status = 0)
{
    ScriptedHttpAnswer a;
    a.url = url;
    a.error = kind;
    a.message = std::move(message);
    a.status = status;
    return a;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own runtime at
// frame 0, a service that has made no client, and request ids from 1.
class ScriptedHttpTest : public NetTest
{
protected:
    // The service owns the client behind the returned reference, so the reference is dead once
    // Install puts something else in its place. The parameter hides the fixture's `answers` vector
    // inside this method.
    ScriptedHttpClient& Client(std::vector<ScriptedHttpAnswer> answers)
    {
        Service().Configure({std::move(answers)});
        // Called for its side effect: Configure alone makes no client, and Scripted() would then
        // be null when dereferenced on the next line.
        Service().Client();
        return *Service().Scripted();
    }
};

// Follows one request through its whole life: pending after Get, delivered once by the main-thread
// queue in the following frame, then forgotten by the client.
TEST_F(ScriptedHttpTest, AnAnswerComesOnTheNextFrameOnTheMainThreadInsideTheDrain)
{
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "1.2.0\n")});
    // Moves the count to frame 1 first, so the request is traced at @1 and its answer at @2.
    Frames(1);
    const std::uint64_t id = http.Get(VERSION, Into(0));
    EXPECT_EQ(id, 1u);
    EXPECT_FALSE(Called(0)) << "never within Get";
    EXPECT_TRUE(http.IsPending(id));
    EXPECT_EQ(http.PendingCount(), 1u);
    Frames(1);
    ASSERT_TRUE(Called(0));
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(answers[0].frame, 2u);
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(answers[0].draining);
    EXPECT_EQ(answers[0].result.failure, Failure::None);
    EXPECT_TRUE(answers[0].result.Succeeded());
    EXPECT_EQ(answers[0].result.status, 200);
    EXPECT_EQ(answers[0].result.body, "1.2.0\n");
    EXPECT_EQ(answers[0].result.error, "");
    EXPECT_FALSE(http.IsPending(id));
    EXPECT_EQ(http.PendingCount(), 0u);
    Frames(10);
    EXPECT_EQ(calls[0], 1) << "exactly once";
    // A success leaves `failure=` and `error=` blank. The six bytes are the five characters of
    // 1.2.0 and the newline.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "HttpRequest url=https://example.test/version.txt id=1 @1",
                         "HttpResponse url=https://example.test/version.txt id=1 status=200 failure= error= bytes=6 @2",
                     }));
}

// Each row is a scripted answer, the URL asked for and the result expected. The rows cover
// statuses, scripted errors, the body cap, and URLs that match no answer or have a scheme the
// client refuses.
TEST_F(ScriptedHttpTest, WhatEachAnswerGives)
{
    struct Case
    {
        const char* what;
        ScriptedHttpAnswer answer; // its url is the request's unless `url` is given
        const char* url;
        Failure failure;
        long status;
        std::string error;
        std::string body;
    };
    const std::string U = "https://example.test/a";
    // 100 bytes against the cap of 64 set in the loop. The result keeps status 200 but loses the
    // whole body; it is not cut to the first 64 bytes.
    std::string big(100, 'x');
    const Case cases[] = {
        {"200 with a body", Answer(U, 200, "1.2.0\n"), nullptr, Failure::None, 200, "", "1.2.0\n"},
        {"204 without a body", Answer(U, 204, ""), nullptr, Failure::None, 204, "", ""},
        {"a redirect status as it is", Answer(U, 302, "moved"), nullptr, Failure::None, 302, "", "moved"},
        {"404 is a protocol error with its body", Answer(U, 404, "no such file"), nullptr, Failure::ProtocolError, 404,
         "HTTP/1.1 404 Not Found", "no such file"},
        {"503", Answer(U, 503, ""), nullptr, Failure::ProtocolError, 503, "HTTP/1.1 503 Service Unavailable", ""},
        {"a status without a known reason", Answer(U, 599, ""), nullptr, Failure::ProtocolError, 599, "HTTP/1.1 599", ""},
        {"a connection error", Error(U, Failure::ConnectionError, "Could not resolve host"), nullptr, Failure::ConnectionError,
         0, "Could not resolve host", ""},
        {"a connection error of no message", Error(U, Failure::ConnectionError), nullptr, Failure::ConnectionError, 0,
         "could not connect to the server", ""},
        {"a protocol error with a status", Error(U, Failure::ProtocolError, "", 500), nullptr, Failure::ProtocolError, 500,
         "HTTP/1.1 500 Internal Server Error", ""},
        {"a protocol error with its text", Error(U, Failure::ProtocolError, "HTTP/2 418", 418), nullptr,
         Failure::ProtocolError, 418, "HTTP/2 418", ""},
        {"a data error", Error(U, Failure::DataProcessingError, "bad gzip", 200), nullptr, Failure::DataProcessingError, 200,
         "bad gzip", ""},
        {"a body over the cap", Answer(U, 200, big), nullptr, Failure::DataProcessingError, 200,
         "response body larger than 64 bytes", ""},
        {"a URL of no answer", Answer(U, 200, "x"), "https://example.test/b", Failure::ConnectionError, 0,
         "no answer scripted for https://example.test/b", ""},
        {"a URL that differs in case only", Answer(U, 200, "x"), "https://example.test/A", Failure::ConnectionError, 0,
         "no answer scripted for https://example.test/A", ""},
        {"a file URL", Answer(U, 200, "x"), "file:///etc/passwd", Failure::ConnectionError, 0, "unsupported URL", ""},
        {"an ftp URL", Answer(U, 200, "x"), "ftp://example.test/a", Failure::ConnectionError, 0, "unsupported URL", ""},
        {"no scheme", Answer(U, 200, "x"), "example.test/a", Failure::ConnectionError, 0, "unsupported URL", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A separate runtime and client per row, so no script position or pending request carries
        // over from the row before.
        Runtime fresh(1);
        HttpOptions options;
        options.maxBodyBytes = 64;
        ScriptedHttpClient http(fresh, {{c.answer}}, options);
        HttpResult got;
        int called = 0;
        // The callback writes to locals of this loop pass, which are still alive when the single
        // Advance below delivers the answer.
        http.Get(c.url != nullptr ? c.url : U, [&](const HttpResult& r) {
            got = r;
            ++called;
        });
        fresh.Advance(FRAME);
        ASSERT_EQ(called, 1);
        // Compared as text so that a mismatch prints the names of the kinds. Wrapping one side in
        // std::string makes it compare characters and not pointers.
        EXPECT_EQ(FailureText(got.failure), std::string(FailureText(c.failure)));
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(got.body, c.body);
        // Checks both directions: a success must carry no error text, and a failure must carry
        // some even when the script gave none.
        EXPECT_EQ(got.error.empty(), got.failure == Failure::None) << "an error text exactly when it failed";
    }
}

// Each URL keeps its own place in the script, so the entry for `other` between the VERSION entries
// does not shift them. Five requests for VERSION give 1.0, down, 1.2, 1.2, 1.2.
TEST_F(ScriptedHttpTest, AnswersOfOneUrlAreTakenInOrderAndTheLastRepeats)
{
    const std::string other = "https://example.test/other";
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "1.0"), Answer(other, 200, "other"),
                                       Error(VERSION, Failure::ConnectionError, "down"), Answer(VERSION, 200, "1.2")});
    for (std::size_t i = 0; i < 5; ++i)
    {
        // Into grows the vectors between requests. Its callbacks hold a slot index and not a
        // pointer, so the reallocation does not break them.
        http.Get(VERSION, Into(i));
        Frames(1);
    }
    http.Get(other, Into(5));
    http.Get(other, Into(6));
    Frames(1);
    ASSERT_TRUE(Called(6));
    EXPECT_EQ(answers[0].result.body, "1.0");
    EXPECT_EQ(answers[1].result.error, "down");
    EXPECT_EQ(answers[2].result.body, "1.2");
    EXPECT_EQ(answers[3].result.body, "1.2");
    EXPECT_EQ(answers[4].result.body, "1.2");
    EXPECT_EQ(answers[5].result.body, "other");
    EXPECT_EQ(answers[6].result.body, "other");
    EXPECT_EQ(http.RequestCount(VERSION), 5u);
    EXPECT_EQ(http.RequestCount(other), 2u);
    EXPECT_EQ(http.RequestCount("https://example.test/none"), 0u);
}

// At 60 frames a second a 0.1 s delay takes 6 frames and a 0.5 s delay 30. Delivery falls in the
// frame after, hence 7 and 31.
TEST_F(ScriptedHttpTest, ADelayedAnswerComesTheFrameAfterItsDelayInUnscaledTime)
{
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "late", 0.5), Answer("https://example.test/soon", 200, "soon", 0.1)});
    runtime.GetTime().SetTimeScale(0.0); // a paused game does not hold back the network
    http.Get(VERSION, Into(0));
    http.Get("https://example.test/soon", Into(1));
    // 0.1 s is reached at the end of frame 6, 0.5 s at the end of frame 30.
    Frames(6);
    EXPECT_FALSE(Called(1));
    Frames(1);
    ASSERT_TRUE(Called(1));
    EXPECT_EQ(answers[1].frame, 7u);
    // 6 + 1 + 23 makes 30 frames: the delay has just run out, but the answer is not handed over
    // until the next one.
    Frames(23);
    EXPECT_FALSE(Called(0));
    Frames(1);
    ASSERT_TRUE(Called(0));
    EXPECT_EQ(answers[0].frame, 31u);
    EXPECT_EQ(answers[0].result.body, "late");
    // Requests are traced in the order they started and responses in the order they arrived, so id
    // 2 answers before id 1.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "HttpRequest url=https://example.test/version.txt id=1 @0",
                         "HttpRequest url=https://example.test/soon id=2 @0",
                         "HttpResponse url=https://example.test/soon id=2 status=200 failure= error= bytes=4 @7",
                         "HttpResponse url=https://example.test/version.txt id=1 status=200 failure= error= bytes=4 @31",
                     }));
}

// The requests start in the reverse of the order they fall due. c has no delay and comes in frame
// 1, b is due at the end of frame 1 and comes in frame 2, and a needs three frames and comes in
// frame 4.
TEST_F(ScriptedHttpTest, AnswersDueTogetherComeInTheOrderTheyWereDue)
{
    ScriptedHttpClient& http = Client({Answer("https://example.test/a", 200, "a", 0.05), Answer("https://example.test/b", 200, "b", 0.01),
                                       Answer("https://example.test/c", 200, "c", 0.0)});
    std::vector<std::string> order;
    for (const char* url : {"https://example.test/a", "https://example.test/b", "https://example.test/c"})
        http.Get(url, [&order](const HttpResult& r) { order.push_back(r.body); });
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"c"}));
    Frames(3);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
}

// The limit of 1.0 s takes 60 frames, and the failure is delivered in frame 61, long before the
// scripted 30 s. The error text gives the limit in milliseconds, and the status stays 0 because no
// response came.
TEST_F(ScriptedHttpTest, AnAnswerSlowerThanTheTotalTimeoutTimesOut)
{
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "late", 30.0)});
    HttpOptions options;
    options.totalTimeout = 1.0;
    http.SetOptions(options);
    http.Get(VERSION, Into(0));
    Frames(60);
    EXPECT_FALSE(Called(0));
    Frames(1);
    ASSERT_TRUE(Called(0));
    EXPECT_EQ(answers[0].result.failure, Failure::ConnectionError);
    EXPECT_EQ(answers[0].result.error, "Operation timed out after 1000 milliseconds with 0 bytes received");
    EXPECT_EQ(answers[0].result.status, 0);
    // No limit at all: the answer waits for its delay.
    options.totalTimeout = 0.0;
    http.SetOptions(options);
    http.Get(VERSION, Into(1));
    // 30 s at 60 frames a second is 1800 frames, and one more delivers the answer.
    Frames(30 * 60 + 1);
    ASSERT_TRUE(Called(1));
    EXPECT_EQ(answers[1].result.body, "late");
}

// Covers both places a request can wait: held back by its delay, or already posted to the
// main-thread queue. Cancel has to stop the callback in either state.
TEST_F(ScriptedHttpTest, ACancelledRequestNeverCallsBackEvenWhenItsAnswerIsQueued)
{
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "a", 0.2)});
    const std::uint64_t waiting = http.Get(VERSION, Into(0));
    const std::uint64_t queued = http.Get("https://example.test/unscripted", Into(1)); // posted at once
    http.Cancel(waiting);
    http.Cancel(queued);
    http.Cancel(queued);  // twice: nothing more
    http.Cancel(12345);   // unknown: nothing
    EXPECT_FALSE(http.IsPending(waiting));
    EXPECT_EQ(http.PendingCount(), 0u);
    // The 0.2 s delay is over after 12 frames, so 30 leave ample time for a callback that should
    // not come.
    Frames(30);
    EXPECT_FALSE(Called(0));
    EXPECT_FALSE(Called(1));
    // There is one HttpCancel line per request: the repeated cancel and the unknown id add
    // nothing, and no HttpResponse appears.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "HttpRequest url=https://example.test/version.txt id=1 @0",
                         "HttpRequest url=https://example.test/unscripted id=2 @0",
                         "HttpCancel url=https://example.test/version.txt id=1 @0",
                         "HttpCancel url=https://example.test/unscripted id=2 @0",
                     }));
    // Cancelling a request that called back does nothing.
    const std::uint64_t done = http.Get(VERSION, Into(2));
    Frames(20);
    ASSERT_TRUE(Called(2));
    http.Cancel(done);
    // rfind with position 0 tests for a prefix. The last line is still the response, so the late
    // Cancel traced nothing.
    EXPECT_EQ(trace.back().rfind("HttpResponse", 0), 0u);
}

TEST_F(ScriptedHttpTest, CancellingWhatIsPendingLogsAnErrorLineForEachInTheOrderTheyStarted)
{
    EXPECT_EQ(Service().CancelPending("gone"), 0u) << "no client: none made";
    EXPECT_FALSE(Service().HasClient());
    // A second listener that writes to the same vector as the fixture's, so the order of Log lines
    // relative to HttpCancel lines can be checked.
    runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
        if (e.event == "Log")
            trace.push_back(TraceLine(e) + " @" + std::to_string(e.frame));
    });
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "a", 5), Answer("https://example.test/b", 200, "b")});
    http.Get(VERSION, Into(0));
    http.Get("https://example.test/b", Into(1)); // answered, not yet delivered: the game has not seen it
    Frames(1);
    ASSERT_TRUE(Called(1));
    // Its answer has no delay but would come in the next frame, so it still counts as pending.
    // Together with the 5 s request that makes the two that CancelPending reports, ids 1 and 3.
    http.Get("https://example.test/b", Into(2));
    EXPECT_EQ(Service().CancelPending("the run ended"), 2u);
    EXPECT_EQ(http.PendingCount(), 0u);
    Frames(400);
    EXPECT_FALSE(Called(0));
    EXPECT_FALSE(Called(2));
    // Takes the last four lines, leaving out the earlier requests and the response to id 2. Each
    // cancelled request gives its Log line first, then its HttpCancel.
    const std::vector<std::string> end(trace.end() - 4, trace.end());
    EXPECT_EQ(end, (std::vector<std::string>{
                       "Log level=error text=HTTP GET https://example.test/version.txt: the run ended @1",
                       "HttpCancel url=https://example.test/version.txt id=1 @1",
                       "Log level=error text=HTTP GET https://example.test/b: the run ended @1",
                       "HttpCancel url=https://example.test/b id=3 @1",
                   }));
}

TEST_F(ScriptedHttpTest, ACallbackMayRequestAgainAndCancelOthers)
{
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "first"), Answer(VERSION, 200, "second"),
                                       Answer("https://example.test/slow", 200, "slow", 1.0)});
    std::uint64_t slow = 0;
    std::vector<std::string> story;
    // `slow` is captured by reference and still 0 here. It holds the real id by the time the
    // callback runs in frame 1, since Get does not call back before it returns.
    http.Get(VERSION, [&](const HttpResult& r) {
        story.push_back(r.body + "@" + std::to_string(runtime.GetTime().GetFrameCount()));
        http.Cancel(slow);
        // This inner callback runs a frame later, when the outer one has finished. What it
        // captures by reference belongs to the test body, which is still running.
        http.Get(VERSION, [&](const HttpResult& again) {
            story.push_back(again.body + "@" + std::to_string(runtime.GetTime().GetFrameCount()));
        });
    });
    slow = http.Get("https://example.test/slow", [&](const HttpResult&) { story.push_back("slow"); });
    // The slow answer would be due after 60 frames, so 120 would show it if the cancel had failed.
    Frames(120);
    EXPECT_EQ(story, (std::vector<std::string>{"first@1", "second@2"})) << "a request made in a drain waits for the next";
}

TEST_F(ScriptedHttpTest, AReplacedAnswerAppliesFromTheNextRequestOn)
{
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "1.0", 0.5), Answer(VERSION, 200, "1.1")});
    http.Get(VERSION, Into(0)); // takes "1.0", due in 0.5 s
    // Replaces both entries for this URL with one, so the unused 1.1 is gone, as the size check
    // below confirms.
    http.SetAnswer(Answer(VERSION, 200, "2.0"));
    http.Get(VERSION, Into(1));
    http.Get(VERSION, Into(2));
    Frames(40);
    EXPECT_EQ(answers[0].result.body, "1.0") << "decided when it started";
    EXPECT_EQ(answers[1].result.body, "2.0");
    EXPECT_EQ(answers[2].result.body, "2.0");
    ASSERT_EQ(http.Settings().responses.size(), 1u);
    EXPECT_EQ(http.Settings().responses[0].body, "2.0");
    // Configure replaces everything and starts every URL again.
    http.Configure({{Answer(VERSION, 200, "3.0"), Answer(VERSION, 200, "3.1")}});
    http.Get(VERSION, Into(3));
    http.Get(VERSION, Into(4));
    Frames(1);
    EXPECT_EQ(answers[3].result.body, "3.0");
    EXPECT_EQ(answers[4].result.body, "3.1");
}

// Install(nullptr) destroys the client with one request waiting on its delay and one in the queue.
// `http` is dangling from then on, so the rest of the test goes through Service().
TEST_F(ScriptedHttpTest, AClientDestroyedWithRequestsPendingCallsNoneBack)
{
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "a", 0.1)});
    http.Get(VERSION, Into(0));
    http.Get("https://example.test/unscripted", Into(1)); // already queued
    Service().Install(nullptr);
    EXPECT_FALSE(Service().HasClient());
    Frames(30);
    EXPECT_FALSE(Called(0));
    EXPECT_FALSE(Called(1));
    // The next Client() makes a fresh scripted one with the same settings; its ids start again.
    EXPECT_EQ(Service().Client().Get(VERSION, Into(2)), 1u);
    Frames(10);
    EXPECT_EQ(answers[2].result.body, "a");
}

// The callback destroys the client whose answer is being delivered, so the delivery code must not
// touch that client once the callback returns.
TEST_F(ScriptedHttpTest, ACallbackMayReplaceTheClient)
{
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "a"), Answer("https://example.test/b", 200, "b")});
    http.Get(VERSION, [&](const HttpResult&) {
        Service().Install(std::make_unique<ScriptedHttpClient>(runtime, ScriptedHttpSettings{{Answer(VERSION, 200, "new")}}));
    });
    http.Get("https://example.test/b", Into(0)); // queued behind it: dropped with its client
    Frames(5);
    EXPECT_FALSE(Called(0));
    // Fetched from the service again, because `http` still refers to the client that was replaced.
    Service().Client().Get(VERSION, Into(1));
    Frames(1);
    EXPECT_EQ(answers[1].result.body, "new");
}

// Configure only stores settings while there is no client; the first Client() call makes one from
// them. Once a client exists, Configure and SetScriptedAnswer act on it directly.
TEST_F(ScriptedHttpTest, TheServiceMakesTheScriptedClientOnlyWhenAsked)
{
    EXPECT_FALSE(Service().HasClient());
    EXPECT_EQ(Service().Scripted(), nullptr);
    Service().Configure({{Answer(VERSION, 200, "x")}});
    EXPECT_FALSE(Service().HasClient());
    HttpClient& client = Service().Client();
    EXPECT_EQ(Service().Scripted(), &client);
    EXPECT_EQ(&Service().Client(), &client) << "the same one every time";
    // Settings given later reach the client there.
    Service().Configure({{Answer(VERSION, 200, "y")}});
    client.Get(VERSION, Into(0));
    EXPECT_TRUE(Service().SetScriptedAnswer(Answer("https://example.test/z", 200, "z")));
    client.Get("https://example.test/z", Into(1));
    Frames(1);
    EXPECT_EQ(answers[0].result.body, "y");
    EXPECT_EQ(answers[1].result.body, "z");
    // The y entry that replaced x, plus the z entry: SetScriptedAnswer adds to the settings when
    // the URL is new.
    EXPECT_EQ(Service().ScriptedSettings().responses.size(), 2u);
    EXPECT_TRUE(trace.size() >= 2u);
}

// A stand-in for a real client, to see that scripted answers leave it alone.
class NullClient final : public HttpClient
{
public:
    // Drops the callback without calling it and hands out ids from 1, so nothing is ever pending.
    std::uint64_t Get(const std::string&, std::function<void(const HttpResult&)>) override { return ++m_Next; }
    void Cancel(std::uint64_t) override {}
    bool IsPending(std::uint64_t) const override { return false; }
    std::size_t PendingCount() const override { return 0; }
    std::vector<PendingHttpRequest> PendingRequests() const override { return {}; }

private:
    std::uint64_t m_Next = 0;
};

TEST_F(ScriptedHttpTest, AnInstalledClientIsTheOneUsedAndScriptedAnswersLeaveItAlone)
{
    auto owned = std::make_unique<NullClient>();
    // Kept for comparing addresses after the move; the service owns the object.
    NullClient* null = owned.get();
    Service().Install(std::move(owned));
    EXPECT_EQ(&Service().Client(), null);
    EXPECT_EQ(Service().Scripted(), nullptr);
    // False means no scripted client is in use. The answer is not kept for later either, as the
    // empty settings below show.
    EXPECT_FALSE(Service().SetScriptedAnswer(Answer(VERSION, 200, "x")));
    EXPECT_TRUE(Service().ScriptedSettings().responses.empty());
    Service().Configure({{Answer(VERSION, 200, "kept")}});
    EXPECT_EQ(&Service().Client(), null);
    // Installing a scripted client makes it the scripted one.
    Service().Install(std::make_unique<ScriptedHttpClient>(runtime));
    EXPECT_NE(Service().Scripted(), nullptr);
    EXPECT_TRUE(Service().SetScriptedAnswer(Answer(VERSION, 200, "x")));
}

TEST_F(ScriptedHttpTest, WithNoScriptEveryRequestFailsAndNothingIsTracedUnlessAsked)
{
    Service().Client().Get(VERSION, Into(0));
    Frames(1);
    ASSERT_TRUE(Called(0));
    EXPECT_EQ(answers[0].result.failure, Failure::ConnectionError);
    EXPECT_EQ(answers[0].result.error, "no answer scripted for https://example.test/version.txt");
    // Untraced: nothing is built (and nothing breaks).
    Runtime quiet(1);
    int called = 0;
    quiet.Service<HttpService>().Client().Get(VERSION, [&](const HttpResult&) { ++called; });
    quiet.Advance(FRAME);
    EXPECT_EQ(called, 1);
}

// Both answers arrive in the same frame, the throwing callback first. The exception must not stop
// the second callback or leave request 1 pending.
TEST_F(ScriptedHttpTest, ACallbackThatThrowsIsLoggedAndOthersStillRun)
{
    RecordingLogSink log;
    runtime.GetLog().SetSink(&log);
    ScriptedHttpClient& http = Client({Answer(VERSION, 200, "a")});
    http.Get(VERSION, [](const HttpResult&) { throw std::runtime_error("boom"); });
    http.Get(VERSION, Into(0));
    Frames(1);
    EXPECT_TRUE(Called(0));
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_FALSE(http.IsPending(1));
    // The sink is a local while the runtime belongs to the fixture and outlives this body, so the
    // pointer is cleared before the sink goes. The checks above are EXPECT and not ASSERT, so a
    // failed one does not return before this line.
    runtime.GetLog().SetSink(nullptr);
}

} // namespace
} // namespace vigil::test
