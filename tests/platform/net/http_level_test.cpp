// The level's "http" section: read into the scripted answers, handed to the runtime's HttpService when
// the level loads, its mistakes named by their key and place; and the timeline's "setHttpAnswer".
#include "net_fixture.h"
#include "platform/level/level_fixture.h"

#include "platform/app/Log.h"
#include "platform/net/ScriptedHttpClient.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

using Failure = HttpResult::Failure;

// Loads levels whose "http" section scripts answers by URL, then makes requests and checks what
// comes back and in which frame. LevelWith pastes `top` ahead of "navigation", so a non-empty
// `top` must end in a comma. The section fills the settings of the runtime's HttpService; the
// client that serves them is made later, when something first asks for it. Timeline entries can
// change the answers or make requests of their own, and the fixture collects results in `got` and
// trace lines in `trace`.
std::string LevelWith(const std::string& top, const std::string& timeline = "")
{
    return "{" + top + R"("navigation": {"enabled": false}, "objects": [{"name": "Crate"}], "timeline": [)" + timeline + "]}";
}

class HttpLevelTest : public LevelTest
{
protected:
    HttpLevelTest()
    {
        runtime.GetLog().SetSink(&log);
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            // rfind with position 0 can match only at the start, so this keeps the events whose
            // name begins with "Http" and the timeline's own, and drops the rest.
            if (e.event.rfind("Http", 0) == 0 || e.event == "Timeline") trace.push_back(TraceLine(e));
        });
    }
    // `log` is a member of this class and is destroyed before the base class's members, so the
    // runtime must let go of it first.
    ~HttpLevelTest() override { runtime.GetLog().SetSink(nullptr); }
    // Goes through Service, which creates the service if there is none; a test that the service is
    // absent has to use Find instead.
    const ScriptedHttpSettings& Settings() { return runtime.Service<HttpService>().ScriptedSettings(); }
    // Half a second is 30 of these frames, which is the basis of the frame numbers the tests
    // expect.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) runtime.Advance(FRAME);
    }
    // Requests `url` now and notes what came back as "<body or error>@<frame>".
    void Ask(const std::string& url)
    {
        // The callback runs in a later frame, so the number after "@" is the frame of the answer,
        // not of the request: with no delay, a request made before frame 1 is noted as "@1". A
        // success notes the body, a failure its kind and text, as in "data: the answer could not
        // be processed@1".
        runtime.Service<HttpService>().Client().Get(url, [this](const HttpResult& r) {
            got.push_back((r.Succeeded() ? r.body : std::string(HttpFailureName(r.failure)) + ": " + r.error) + "@" +
                          std::to_string(runtime.GetTime().GetFrameCount()));
        });
    }

    RecordingLogSink log;
    std::vector<std::string> trace;
    // In the order the answers arrive, which can differ from the order of the requests.
    std::vector<std::string> got;
};

TEST_F(HttpLevelTest, TheSectionReachesTheServiceWhenTheLevelLoads)
{
    // version.txt appears twice, as the first and the last entry, to show that one URL can have
    // several answers and that they need not be neighbours.
    ASSERT_TRUE(Load(LevelWith(R"("http": {"responses": [
        {"url": "https://example.test/version.txt", "status": 200, "body": "1.2.0\n", "delay": 0.5},
        {"url": "https://example.test/down", "error": "connection", "message": "Could not resolve host"},
        {"url": "http://example.test/gone", "status": 410},
        {"url": "https://example.test/teapot", "error": "protocol", "status": 418},
        {"url": "https://example.test/zip", "error": "data"},
        {"url": "https://example.test/version.txt", "body": "1.3.0"}]},)")))
        << error;
    const auto& r = Settings().responses;
    ASSERT_EQ(r.size(), 6u);
    // The list keeps the order of the file, since that order decides which answer a repeated URL
    // gives first.
    EXPECT_EQ(r[0].url, "https://example.test/version.txt");
    EXPECT_EQ(r[0].status, 200);
    EXPECT_EQ(r[0].body, "1.2.0\n");
    EXPECT_EQ(r[0].delay, 0.5);
    EXPECT_EQ(r[0].error, Failure::None);
    EXPECT_EQ(r[1].error, Failure::ConnectionError);
    EXPECT_EQ(r[1].message, "Could not resolve host");
    // No answer came, so there is no status, and the default of 200 does not apply.
    EXPECT_EQ(r[1].status, 0);
    EXPECT_EQ(r[2].status, 410);
    EXPECT_EQ(r[2].body, "");
    EXPECT_EQ(r[3].error, Failure::ProtocolError);
    EXPECT_EQ(r[3].status, 418);
    EXPECT_EQ(r[4].error, Failure::DataProcessingError);
    EXPECT_EQ(r[4].message, "");
    EXPECT_EQ(r[5].status, 200) << "a status left out is 200";
    EXPECT_EQ(r[5].delay, 0.0);
    EXPECT_FALSE(runtime.Service<HttpService>().HasClient()) << "the client waits for the game to ask";

    // version.txt is asked for three times with two answers scripted: the first request takes
    // "1.2.0", the second "1.3.0", and the third gets the last one again.
    for (const char* url : {"https://example.test/version.txt", "https://example.test/down", "http://example.test/gone",
                            "https://example.test/teapot", "https://example.test/zip", "https://example.test/version.txt",
                            "https://example.test/version.txt"})
        Ask(url);
    // Enough for the slowest answer, whose half-second delay brings it in frame 31.
    Frames(40);
    // "1.2.0" was asked for first but comes last because of its delay. The 410 was scripted as a
    // plain status without an "error", yet reaches the caller as a protocol failure with the
    // standard reason phrase.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "connection: Could not resolve host@1",
                       "protocol: HTTP/1.1 410 Gone@1",
                       "protocol: HTTP/1.1 418 I'm a teapot@1",
                       "data: the answer could not be processed@1",
                       "1.3.0@1",
                       "1.3.0@1",
                       "1.2.0\n@31",
                   }));
}

TEST_F(HttpLevelTest, NoSectionMeansNoServiceAndAnEmptyOneNoAnswers)
{
    ASSERT_TRUE(Load(LevelWith(""))) << error;
    // Has to be checked before the loads that follow, because those do have a section and bring
    // the service into being.
    EXPECT_EQ(runtime.GetServices().Find<HttpService>(), nullptr);
    ASSERT_TRUE(Load(LevelWith(R"("http": {},)"))) << error;
    // An empty object is a valid section: "responses" may be left out, with the same result as an
    // empty list.
    EXPECT_TRUE(Settings().responses.empty());
    ASSERT_TRUE(Load(LevelWith(R"("http": {"responses": []},)"))) << error;
    EXPECT_TRUE(Settings().responses.empty());
}

TEST_F(HttpLevelTest, MistakesNameTheKeyAndThePlaceAndLeaveNothingBehind)
{
    struct Case
    {
        const char* what;
        std::string top;
        std::string timeline;
        std::string message;
    };
    const std::string at = "level.json: ";
    // A valid "url" shared by the cases that are about another key, so that key is the one mistake
    // in the answer.
    const std::string u = R"("url": "https://example.test/v")";
    // A wrong value or an unknown key is reported at the key itself, a missing "url" at the answer
    // that lacks it. A misspelling close to a known key, such as "stauts", gets a suggestion,
    // while "headers" is far from each of them and gets the full list. 99 and 600 are the nearest
    // statuses outside the accepted range. The timeline entries go through the same checks under
    // their own path, and an empty "body" beside an "error" is still refused, since it is the
    // key's presence that counts.
    const Case cases[] = {
        {"not an object", R"("http": [],)", "",
         at + "/http: expected an object of scripted answers, {\"responses\": [{\"url\": ..., \"status\": 200, \"body\": ...}]}, found an empty array"},
        {"unknown key", R"("http": {"response": []},)", "", at + "/http/response: unknown key \"response\", did you mean \"responses\"?"},
        {"responses not a list", R"("http": {"responses": {"url": "x"}},)", "",
         at + "/http/responses: expected an array of answers, [{\"url\": ..., \"status\": 200, \"body\": ...}], found an object"},
        {"answer not an object", R"("http": {"responses": ["https://example.test/v"]},)", "",
         at + "/http/responses/0: expected an answer, {\"url\": \"https://example.test/version.txt\", \"status\": 200, \"body\": \"1.2.0\"}, found a string"},
        {"unknown key of an answer", R"("http": {"responses": [{)" + u + R"(, "stauts": 200}]},)", "",
         at + "/http/responses/0/stauts: unknown key \"stauts\", did you mean \"status\"?"},
        {"unknown key far from any", R"("http": {"responses": [{)" + u + R"(, "headers": {}}]},)", "",
         at + "/http/responses/0/headers: unknown key \"headers\" (known keys: url, status, body, delay, error, message)"},
        {"no url", R"("http": {"responses": [{"status": 200}]},)", "", at + "/http/responses/0: missing \"url\""},
        {"url not a text", R"("http": {"responses": [{"url": 3}]},)", "",
         at + "/http/responses/0/url: expected the URL, a text such as \"https://example.test/version.txt\", found a number"},
        {"url not http", R"("http": {"responses": [{"url": "file:///etc/passwd"}]},)", "",
         at + "/http/responses/0/url: only http:// and https:// URLs are requested, not \"file:///etc/passwd\""},
        {"negative delay", R"("http": {"responses": [{)" + u + R"(, "delay": -0.5}]},)", "",
         at + "/http/responses/0/delay: expected a finite number >= 0, found -0.5"},
        {"delay not a number", R"("http": {"responses": [{)" + u + R"(, "delay": "soon"}]},)", "",
         at + "/http/responses/0/delay: expected a number of seconds, 0 or more, found a string"},
        {"both body and error", R"("http": {"responses": [{)" + u + R"(, "body": "x", "error": "connection"}]},)", "",
         at + "/http/responses/0/body: an answer with an \"error\" has no \"body\" (give one or the other)"},
        {"status above 599", R"("http": {"responses": [{)" + u + R"(, "status": 600}]},)", "",
         at + "/http/responses/0/status: expected an HTTP status from 100 to 599, found 600"},
        {"status below 100", R"("http": {"responses": [{)" + u + R"(, "status": 99}]},)", "",
         at + "/http/responses/0/status: expected an HTTP status from 100 to 599, found 99"},
        {"status not whole", R"("http": {"responses": [{)" + u + R"(, "status": 200.5}]},)", "",
         at + "/http/responses/0/status: expected an HTTP status, found 200.5"},
        {"status a text", R"("http": {"responses": [{)" + u + R"(, "status": "200"}]},)", "",
         at + "/http/responses/0/status: expected an HTTP status, found a string"},
        {"unknown error kind", R"("http": {"responses": [{)" + u + R"(, "error": "timeout"}]},)", "",
         at + "/http/responses/0/error: unknown error kind \"timeout\" (known: connection, protocol, data)"},
        {"error kind of another case", R"("http": {"responses": [{)" + u + R"(, "error": "Connection"}]},)", "",
         at + "/http/responses/0/error: unknown error kind \"Connection\", did you mean \"connection\"?"},
        {"error not a text", R"("http": {"responses": [{)" + u + R"(, "error": true}]},)", "",
         at + "/http/responses/0/error: expected an error kind: \"connection\", \"protocol\" or \"data\", found a boolean"},
        {"connection error with a status", R"("http": {"responses": [{)" + u + R"(, "error": "connection", "status": 500}]},)", "",
         at + "/http/responses/0/status: a connection error has no status: no answer came"},
        {"message without an error", R"("http": {"responses": [{)" + u + R"(, "message": "oops"}]},)", "",
         at + "/http/responses/0/message: \"message\" is the text of an \"error\", and this answer has none"},
        {"empty message", R"("http": {"responses": [{)" + u + R"(, "error": "data", "message": ""}]},)", "",
         at + "/http/responses/0/message: an error's text may not be empty (leave \"message\" out for the default)"},
        {"message not a text", R"("http": {"responses": [{)" + u + R"(, "error": "data", "message": 5}]},)", "",
         at + "/http/responses/0/message: expected the error's text, found a number"},
        {"body not a text", R"("http": {"responses": [{)" + u + R"(, "body": {"version": 1}}]},)", "",
         at + "/http/responses/0/body: expected the body, a text, found an object"},
        {"the second answer", R"("http": {"responses": [{)" + u + R"(}, {)" + u + R"(, "delay": -1}]},)", "",
         at + "/http/responses/1/delay: expected a finite number >= 0, found -1"},
        {"timeline answer without a url", "", R"({"t": 1, "do": "setHttpAnswer", "status": 200})", at + "/timeline/0: missing \"url\""},
        {"timeline answer of a bad status", "", R"({"t": 1, "do": "setHttpAnswer", )" + u + R"(, "status": 1000})",
         at + "/timeline/0/status: expected an HTTP status from 100 to 599, found 1000"},
        {"timeline answer of body and error", "", R"({"t": 1, "do": "setHttpAnswer", )" + u + R"(, "error": "protocol", "body": ""})",
         at + "/timeline/0/body: an answer with an \"error\" has no \"body\" (give one or the other)"},
        {"request without a url", "", R"({"t": 1, "do": "httpGet"})", at + "/timeline/0: missing \"url\""},
        {"request of an empty url", "", R"({"t": 1, "do": "httpGet", "url": ""})", at + "/timeline/0/url: a URL may not be empty"},
        {"request of a url not a text", "", R"({"t": 1, "do": "httpGet", "url": 1})", at + "/timeline/0/url: expected a string, found a number"},
        {"timeline answer of an unknown key", "", R"({"t": 1, "do": "setHttpAnswer", )" + u + R"(, "responses": []})",
         at + "/timeline/0/responses: unknown key of setHttpAnswer \"responses\" (known keys: t, do, url, status, body, delay, error, message)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(LevelWith(c.top, c.timeline)));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(Find("Crate"), nullptr) << "nothing of a bad level stays";
        // Asked through Find, because Service would create what this line expects to be absent.
        // The cases share one runtime, so a service left behind by one would fail the later ones
        // too.
        EXPECT_EQ(runtime.GetServices().Find<HttpService>(), nullptr);
    }
}

TEST_F(HttpLevelTest, TheTimelineReplacesTheAnswersOfAUrlFromThenOn)
{
    // Two answers to start with, then a replacement at 0.5 s and another at 1.5 s. The new URL has
    // no answer until 1 s.
    ASSERT_TRUE(Load(LevelWith(R"("http": {"responses": [{"url": "https://example.test/v", "body": "1.0"},
                                                          {"url": "https://example.test/v", "body": "1.1"}]},)",
                               R"({"t": 0.5, "do": "setHttpAnswer", "url": "https://example.test/v", "status": 503, "delay": 0.25},
                                  {"t": 1, "do": "setHttpAnswer", "url": "https://example.test/new", "body": "fresh"},
                                  {"t": 1.5, "do": "setHttpAnswer", "url": "https://example.test/v", "error": "connection", "message": "offline"})")))
        << error;
    // Asked before frame 1, so it takes the first answer and is noted as "1.0@1"; the next
    // request, made after one frame, takes the second and gives "1.1@2".
    Ask("https://example.test/v");
    Frames(1);
    Ask("https://example.test/v");
    Frames(30); // the timeline's first entry runs in frame 30, after the components' frame tick
    // Made after frame 31, once the entry due at 0.5 s has replaced both answers. The delay of
    // 0.25 s is 15 frames, and the answer comes in the frame after them: 31 + 15 + 1 = 47.
    Ask("https://example.test/v");
    // The entry that scripts this URL is due at 1 s, so for now the request fails as a connection
    // error in the next frame, 32.
    Ask("https://example.test/new");
    Frames(30);
    // Now after frame 61, with the entry due at 1 s already run in frame 60: the same URL answers
    // "fresh" in frame 62.
    Ask("https://example.test/new");
    Frames(30);
    // Made after frame 91. The entry due at 1.5 s ran in frame 90 and replaced the 503 along with
    // its delay, so the failure arrives at once, in frame 92.
    Ask("https://example.test/v");
    Frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "1.0@1",
                       "1.1@2",
                       "connection: no answer scripted for https://example.test/new@32",
                       "protocol: HTTP/1.1 503 Service Unavailable@47",
                       "fresh@62",
                       "connection: offline@92",
                   }));
    // Looked up one by one, since the trace also holds the requests and responses. An answer is
    // traced with its status and the size of its body, "fresh" being 5 bytes; an error has neither
    // and shows its kind.
    for (const char* line : {"Timeline do=setHttpAnswer due=0.5 url=https://example.test/v status=503 bytes=0 delay=0.25",
                             "Timeline do=setHttpAnswer due=1 url=https://example.test/new status=200 bytes=5 delay=0",
                             "Timeline do=setHttpAnswer due=1.5 url=https://example.test/v error=connection delay=0"})
        EXPECT_NE(std::find(trace.begin(), trace.end(), line), trace.end()) << line;
}

TEST_F(HttpLevelTest, TheTimelineMakesRequestsAsGameCodeWould)
{
    // Both requests are due at the same moment and run in the order they are written. The ftp URL
    // passes the load, unlike one in "responses", and fails only when it is requested.
    ASSERT_TRUE(Load(LevelWith(R"("http": {"responses": [{"url": "https://example.test/v", "body": "1.2.0\n", "delay": 0.25}]},)",
                               R"({"t": 0.5, "do": "httpGet", "url": "https://example.test/v"},
                                  {"t": 0.5, "do": "httpGet", "url": "ftp://example.test/v"})")))
        << error;
    // Reading the timeline's requests does not create the client; running the first one does.
    EXPECT_FALSE(runtime.Service<HttpService>().HasClient());
    // One second, which covers the request at 0.5 s and its answer 0.25 s later.
    Frames(60);
    // The ids follow the order of the requests, the responses the order of arrival: the refused
    // ftp request has no delay to wait for and is answered before the first one. On success,
    // "failure" and "error" are present but empty. The 6 bytes are "1.2.0" and its newline.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "Timeline do=httpGet due=0.5 url=https://example.test/v",
                         "HttpRequest url=https://example.test/v id=1",
                         "Timeline do=httpGet due=0.5 url=ftp://example.test/v",
                         "HttpRequest url=ftp://example.test/v id=2",
                         "HttpResponse url=ftp://example.test/v id=2 status=0 failure=connection error=unsupported URL bytes=0",
                         "HttpResponse url=https://example.test/v id=1 status=200 failure= error= bytes=6",
                     }));
}

// Stands for the real network.
class NullClient final : public HttpClient
{
public:
    // Hands out an id but drops the callback, so a request made through this client gets no
    // answer; accordingly, nothing is reported as pending.
    std::uint64_t Get(const std::string&, std::function<void(const HttpResult&)>) override { return 1; }
    void Cancel(std::uint64_t) override {}
    bool IsPending(std::uint64_t) const override { return false; }
    std::size_t PendingCount() const override { return 0; }
    std::vector<PendingHttpRequest> PendingRequests() const override { return {}; }
};

TEST_F(HttpLevelTest, WithAnotherClientInstalledTheTimelineWarnsAndLeavesItAlone)
{
    // Installed before the load, so the level meets a service that already has a client and must
    // not put the scripted one in its place.
    runtime.Service<HttpService>().Install(std::make_unique<NullClient>());
    ASSERT_TRUE(Load(LevelWith(R"("http": {"responses": [{"url": "https://example.test/v"}]},)",
                               R"({"t": 0.5, "do": "setHttpAnswer", "url": "https://example.test/v", "body": "x"})")))
        << error;
    // Null because the installed client is not the scripted one, even though the level has an
    // "http" section.
    EXPECT_EQ(runtime.Service<HttpService>().Scripted(), nullptr);
    // One frame more than the 30 after which the entry due at 0.5 s has run.
    Frames(31);
    EXPECT_TRUE(log.Contains("timeline at 0.5 s: setHttpAnswer is for the scripted answers; the HTTP client installed "
                             "(the real network) is left as it is"));
    // The level's own answer is still stored in the settings, but the timeline's entry was not
    // applied to it: the body stays empty instead of becoming "x".
    EXPECT_EQ(runtime.Service<HttpService>().ScriptedSettings().responses.size(), 1u);
    EXPECT_EQ(runtime.Service<HttpService>().ScriptedSettings().responses[0].body, "");
}

} // namespace
} // namespace vigil::test
