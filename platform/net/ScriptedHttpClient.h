#pragma once
// The headless HTTP backend: what `vigil run` and the tests use, and what a game gets from
// HttpService until it installs a real client. It answers from a script, the same way on every run,
// with no network at all:
//
//   "http": {"responses": [
//       {"url": "https://example.test/version.txt", "status": 200, "body": "1.2.0\n", "delay": 0.5},
//       {"url": "https://example.test/down", "error": "connection", "message": "Could not resolve host"}]}
//
// (the level's section, read by platform/level/LevelHttp.h). Each request of a URL takes the URL's
// next scripted answer, in the order listed; past the last, the last repeats. The answer is decided
// when the request starts: answers replaced later (SetAnswer, the timeline's "setHttpAnswer") apply
// from the next request of that URL on, beginning again with the first of the new list.
//
// What a request gets:
//   a URL that is not http or https   ConnectionError "unsupported URL" (as the real backend does)
//   a URL with no scripted answer     ConnectionError "no answer scripted for <url>"
//   an answer with an error           that failure and its message ("connection", "protocol", "data")
//   an answer with a status >= 400    ProtocolError, status, error "HTTP/1.1 404 Not Found", the body
//   any other answer                  its status (200 when not given) and body
// and, like the real backend, a body longer than the options' maxBodyBytes fails with
// DataProcessingError, and an answer delayed beyond the options' totalTimeout (when above 0) fails
// with ConnectionError "Operation timed out after N milliseconds with 0 bytes received" once that
// time has passed (connectTimeout plays no part).
//
// Delays are unscaled seconds (a paused game does not hold back the network). An answer of no delay
// (and a refusal) is posted to the runtime's MainThreadQueue at once, so its callback runs at the
// next drain: in the next frame for a request made inside one. A delayed answer is ready once its
// delay has passed, as seen at the end of a frame (the runtime's EventAfterFrame), and is then posted
// the same way: its callback runs at the following frame's drain. Requests are traced as
// HttpClient.h says.
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequestBook.h"
#include "platform/scene/Event.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;

// One scripted answer to a URL.
struct ScriptedHttpAnswer
{
    std::string url;
    long status = 200;    // 100 to 599
    std::string body;     // none with an error
    double delay = 0.0;   // unscaled seconds, 0 or more
    HttpResult::Failure error = HttpResult::Failure::None;
    std::string message;  // the error's text; empty: its kind's default
};

struct ScriptedHttpSettings
{
    std::vector<ScriptedHttpAnswer> responses; // several for one URL are taken in order
};

// The result an answer gives under `options` (the body cap; the delay is not looked at here).
HttpResult ScriptedHttpResult(const ScriptedHttpAnswer& answer, const HttpOptions& options);
// Whether the URL is one an HTTP client requests: it starts with http:// or https:// (in any case).
bool IsHttpUrl(std::string_view url);

class ScriptedHttpClient final : public HttpClient
{
public:
    explicit ScriptedHttpClient(Runtime& runtime, ScriptedHttpSettings settings = {}, HttpOptions options = {});
    ~ScriptedHttpClient() override;

    std::uint64_t Get(const std::string& url, std::function<void(const HttpResult&)> onDone) override;
    void Cancel(std::uint64_t id) override;
    bool IsPending(std::uint64_t id) const override;
    std::size_t PendingCount() const override;
    std::vector<PendingHttpRequest> PendingRequests() const override;

    // Replaces the whole script; every URL starts again from its first answer.
    void Configure(ScriptedHttpSettings settings);
    // Replaces the answers of `answer.url` with this one from the next request of it on.
    void SetAnswer(const ScriptedHttpAnswer& answer);
    // The script as it stands (after SetAnswer, with that URL's answers replaced).
    const ScriptedHttpSettings& Settings() const { return m_Settings; }
    // Requests of `url` started so far (every one, whatever it got).
    std::size_t RequestCount(const std::string& url) const;

private:
    struct Timer
    {
        double due;
        std::uint64_t id;
        HttpResult result;
    };
    struct Script
    {
        std::vector<ScriptedHttpAnswer> answers;
        std::size_t next = 0; // the answer the next request takes
    };
    void OnFrameEnd();

    Runtime& m_Runtime;
    ScriptedHttpSettings m_Settings;
    std::map<std::string, Script, std::less<>> m_Scripts;
    std::map<std::string, std::size_t, std::less<>> m_Requests;
    std::vector<Timer> m_Timers; // in start order
    detail::HttpRequestBook m_Book;
    EventConnection m_FrameEnd = 0;
};

} // namespace vigil
