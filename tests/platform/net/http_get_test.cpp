// The awaiter: a routine that awaits a GET and reads its result, resuming on a later frame; a routine
// stopped (or whose owner goes) while it waits cancels its request and leaves nothing behind; a
// request that ends without an answer still lets the routine go on.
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

const std::string VERSION = "https://example.test/version.txt";

// Each log entry ends with the frame it was written in, so one string comparison checks both what
// happened and when. An entry written in frame 13 ends in "@13".
std::string At(const Runtime& runtime) { return "@" + std::to_string(runtime.GetTime().GetFrameCount()); }

// `url` is taken by value because a coroutine keeps its by-value parameters in its own frame,
// where they survive suspension. `runtime` and `log` are references, so both must outlive the
// routine.
Task CheckVersion(Runtime& runtime, std::vector<std::string>& log, std::string url)
{
    log.push_back("asking" + At(runtime));
    HttpResult r = co_await HttpGet(runtime, url);
    // Body and error are joined without a separator, which is why a 404 with the body "gone" reads
    // "goneHTTP/1.1 404 Not Found" in the expectations below.
    log.push_back(std::string(FailureText(r.failure)) + " " + std::to_string(r.status) + " " + r.body + r.error + At(runtime));
}

Task CheckTwice(Runtime& runtime, std::vector<std::string>& log)
{
    HttpResult first = co_await HttpGet(runtime, VERSION);
    log.push_back(first.body + At(runtime));
    // 0.105 s is 6.3 frames, deliberately not a whole number, so rounding can't shift the wake-up.
    // Counted from frame 1 it ends in frame 8, where the second request is made.
    co_await Seconds(0.105, ClockMode::UnscaledTime);
    HttpResult second = co_await HttpGet(runtime, "https://example.test/missing");
    log.push_back(second.error + At(runtime));
}

// The nested task suspends the whole routine: "outer done" can be logged only once CheckVersion
// has run to its end.
Task Outer(Runtime& runtime, std::vector<std::string>& log)
{
    co_await CheckVersion(runtime, log, VERSION);
    log.push_back("outer done" + At(runtime));
}

class HttpGetTest : public NetTest
{
protected:
    // This only stores the answers. The client that serves them is made later, when something
    // first needs it.
    void Script(std::vector<ScriptedHttpAnswer> answers) { Service().Configure({std::move(answers)}); }
    // No failure kind is set here. A status such as 404 is enough by itself to make the result a
    // ProtocolError.
    static ScriptedHttpAnswer Answer(const std::string& url, std::string body, double delay = 0.0, long status = 200)
    {
        ScriptedHttpAnswer a;
        a.url = url;
        a.body = std::move(body);
        a.delay = delay;
        a.status = status;
        return a;
    }
    RoutineScheduler& Routines() { return runtime.GetRoutines(); }

    std::vector<std::string> log;
};

TEST_F(HttpGetTest, ARoutineAwaitsTheResultAndReadsIt)
{
    Script({Answer(VERSION, "1.2.0\n", 0.2)});
    const RoutineId id = Routines().Start(CheckVersion(runtime, log, VERSION));
    EXPECT_NE(id, 0u);
    // Start runs the routine up to its first wait before returning, so "asking" is logged in frame
    // 0 without any frame having been advanced.
    EXPECT_EQ(log, (std::vector<std::string>{"asking@0"}));
    EXPECT_EQ(Service().Client().PendingCount(), 1u) << "the request starts when the routine suspends";
    // 0.2 s is reached at the end of frame 12; the answer is delivered at frame 13's drain and the
    // routine resumes in that frame's routine pass.
    Frames(12);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(Routines().IsRunning(id));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"asking@0", "None 200 1.2.0\n@13"}));
    EXPECT_FALSE(Routines().IsRunning(id));
    // The byte count includes the newline: "1.2.0\n" is 6 bytes.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "HttpRequest url=https://example.test/version.txt id=1 @0",
                         "HttpResponse url=https://example.test/version.txt id=1 status=200 failure= error= bytes=6 @13",
                     }));
}

TEST_F(HttpGetTest, AnImmediateAnswerStillResumesOnALaterFrame)
{
    Script({Answer(VERSION, "now")});
    // Starting at frame 3 rather than 0 shows that the resume is relative to the request: asked in
    // 3, read in 4.
    Frames(3);
    Routines().Start(CheckVersion(runtime, log, VERSION));
    EXPECT_EQ(log.size(), 1u);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"asking@3", "None 200 now@4"}));
}

TEST_F(HttpGetTest, FailuresAreResultsToRead)
{
    Script({Answer(VERSION, "gone", 0.0, 404)});
    Routines().Start(CheckVersion(runtime, log, VERSION));
    // The scheme is refused before the script matters, so the error is "unsupported URL" and not
    // "no answer scripted", and the status stays 0.
    Routines().Start(CheckVersion(runtime, log, "gopher://example.test/"));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"asking@0", "asking@0", "ProtocolError 404 goneHTTP/1.1 404 Not Found@1",
                                             "ConnectionError 0 unsupported URL@1"}));
}

TEST_F(HttpGetTest, ARoutineMayAwaitOneRequestAfterAnother)
{
    Script({Answer(VERSION, "1.0")});
    Routines().Start(CheckTwice(runtime, log));
    Frames(30);
    // The first answer comes in frame 1, the wait ends in frame 8 and the unscripted URL fails one
    // frame later, in frame 9.
    EXPECT_EQ(log, (std::vector<std::string>{"1.0@1", "no answer scripted for https://example.test/missing@9"}));
}

TEST_F(HttpGetTest, ANestedTaskAwaitsInsideItsRoutine)
{
    // 0.05 s is 3 frames, so the answer is delivered in frame 4. The outer task goes on in that
    // same frame, with no extra frame for the return from the nested one.
    Script({Answer(VERSION, "1.0", 0.05)});
    Routines().Start(Outer(runtime, log));
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"asking@0", "None 200 1.0@4", "outer done@4"}));
}

TEST_F(HttpGetTest, ARoutineStoppedWhileWaitingCancelsItsRequest)
{
    Script({Answer(VERSION, "1.0", 0.5)});
    const RoutineId id = Routines().Start(CheckVersion(runtime, log, VERSION));
    Frames(5);
    Routines().Stop(id);
    EXPECT_FALSE(Routines().IsRunning(id));
    EXPECT_EQ(Service().Client().PendingCount(), 0u);
    // The answer was due after 30 frames, so running 60 more would expose a request that had
    // survived the stop.
    Frames(60);
    EXPECT_EQ(log, (std::vector<std::string>{"asking@0"})) << "it never resumes";
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "HttpRequest url=https://example.test/version.txt id=1 @0",
                         "HttpCancel url=https://example.test/version.txt id=1 @5",
                     }));
    // The client goes on serving others.
    Routines().Start(CheckVersion(runtime, log, VERSION));
    // The second routine starts at frame 65. Its 0.5 s takes 30 frames, to frame 95, and delivery
    // comes in the next one, 96.
    Frames(31);
    EXPECT_EQ(log.back(), "None 200 1.0@96");
}

TEST_F(HttpGetTest, ARoutineWhoseAnswerIsAlreadyQueuedCanStillBeStopped)
{
    Script({Answer(VERSION, "1.0")});
    const RoutineId id = Routines().Start(CheckVersion(runtime, log, VERSION)); // its answer is posted at once
    // No frame has run yet, so the posted answer is still waiting in the queue. Stopping must keep
    // it from reaching a routine that no longer exists.
    Routines().Stop(id);
    Frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"asking@0"}));
    EXPECT_EQ(trace.back(), "HttpCancel url=https://example.test/version.txt id=1 @0");
}

TEST_F(HttpGetTest, ARoutineWhoseOwnerGoesCancelsItsRequest)
{
    Script({Answer(VERSION, "1.0", 0.5)});
    SceneObject& owner = runtime.GetScene().CreateObject("Checker");
    const RoutineId id = Routines().Start(CheckVersion(runtime, log, VERSION), &owner);
    Frames(2);
    runtime.GetScene().Destroy(owner);
    Frames(2);
    EXPECT_FALSE(Routines().IsRunning(id));
    EXPECT_EQ(Service().Client().PendingCount(), 0u);
    Frames(60);
    EXPECT_EQ(log, (std::vector<std::string>{"asking@0"}));
    // rfind from position 0 tests for a prefix, which leaves the frame of the cancel open.
    EXPECT_EQ(trace.back().rfind("HttpCancel", 0), 0u);
}

TEST_F(HttpGetTest, ARequestThatEndsWithoutAnAnswerLetsTheRoutineGoOn)
{
    Script({Answer(VERSION, "1.0", 5.0)});
    Routines().Start(CheckVersion(runtime, log, VERSION));
    Frames(2);
    // The first request of a client has id 1. Unlike a stop of the routine itself, a cancel from
    // outside still delivers a result, so the awaiting code is not left hanging.
    Service().Client().Cancel(1); // by someone else
    Frames(1);
    EXPECT_EQ(log.back(), "ConnectionError 0 cancelled@3");

    Routines().Start(CheckVersion(runtime, log, VERSION));
    Frames(2);
    // Replacing the client ends the requests of the old one with a failure, which the routine
    // reads in the next frame, 6.
    Service().Install(std::make_unique<ScriptedHttpClient>(runtime));
    Frames(1);
    EXPECT_EQ(log.back(), "ConnectionError 0 the HTTP client was replaced or destroyed before the answer came@6");
}

TEST_F(HttpGetTest, OutsideARoutineNothingIsRequested)
{
    Script({Answer(VERSION, "1.0")});
    Task bare = CheckVersion(runtime, log, VERSION);
    // The task is created suspended, so this first resume runs its whole body.
    bare.GetHandle().resume(); // no scheduler: a wait carries on at once
    EXPECT_TRUE(bare.IsDone());
    EXPECT_EQ(log, (std::vector<std::string>{"asking@0", "ConnectionError 0 HttpGet awaited outside a routine@0"}));
    EXPECT_TRUE(trace.empty());
    // Neither scripting answers nor the refused await creates a client.
    EXPECT_FALSE(Service().HasClient());
}

TEST_F(HttpGetTest, ARuntimeTornDownWhileARoutineWaitsLeavesNothingBehind)
{
    // Declared outside the block because the routine holds a reference to it until `other` is
    // destroyed.
    std::vector<std::string> story;
    {
        auto other = std::make_unique<Runtime>(5);
        other->Service<HttpService>().Configure({{Answer(VERSION, "1.0", 1.0)}});
        other->GetRoutines().Start(CheckVersion(*other, story, VERSION));
        other->Advance(FRAME);
        EXPECT_EQ(other->Service<HttpService>().Client().PendingCount(), 1u);
    }
    EXPECT_EQ(story, (std::vector<std::string>{"asking@0"}));
    // And a new play drops the client while the routine keeps waiting: it resumes with a failure.
    Script({Answer(VERSION, "1.0", 1.0)});
    Routines().Start(CheckVersion(runtime, log, VERSION));
    // BeginPlay drops the client but not the routine, which therefore needs a result to wake up
    // with.
    runtime.BeginPlay();
    Frames(1);
    EXPECT_EQ(log.back(), "ConnectionError 0 the HTTP client was replaced or destroyed before the answer came@1");
}

} // namespace
} // namespace vigil::test
