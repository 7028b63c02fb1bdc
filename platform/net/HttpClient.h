#pragma once
// HTTP as the game sees it: a GET whose answer comes back on a later frame, without ever blocking
// the frame loop.
//
//   HttpClient& http = runtime.Service<HttpService>().Client();
//   http.Get("https://example.test/version.txt", [](const HttpResult& r) {
//       if (r.failure == HttpResult::Failure::None) ShowLatest(r.body);
//   });
//
// or, inside one of the runtime's routines (Routine.h):
//
//   Task CheckVersion(Runtime& runtime) {
//       HttpResult r = co_await HttpGet(runtime, "https://example.test/version.txt");
//       if (r.failure == HttpResult::Failure::None) ShowLatest(r.body);
//   }
//
// Callbacks: the one given to Get runs exactly once, on the main thread inside the frame loop, at
// the main-thread queue's drain at the start of a frame (never within Get itself, not even for a
// URL refused at once), unless the request is cancelled first: a cancelled request never calls back,
// and neither does one still pending when its client is destroyed. A callback may start other
// requests and cancel any.
//
// What a result means:
//   None                 the server answered with a status below 400; `body` is what it sent
//   ConnectionError      no answer: connection refused, DNS, TLS, timeouts, a refused redirect, a
//                        URL that is not http or https ("unsupported URL")
//   ProtocolError        the server answered with a status of 400 or above; `status` is that status,
//                        `error` its status line ("HTTP/1.1 404 Not Found"), `body` what it sent
//   DataProcessingError  the answer could not be taken: a body over HttpOptions::maxBodyBytes, a
//                        content encoding that does not decode
// `error` is empty exactly when `failure` is None.
//
// The backends: ScriptedHttpClient (headless, the default: answers from the level) and
// CurlHttpClient (the real network through libcurl). Both trace each request (see Trace.h) with the
// object "":
//   HttpRequest   url, id                                   when a request starts
//   HttpResponse  url, id, status, failure, error, bytes    when its callback runs (never the body;
//                                                            failure is "", "connection", "protocol"
//                                                            or "data"; bytes the body's length)
//   HttpCancel    url, id                                   when a pending request is cancelled
#include "platform/runtime/Routine.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;

struct HttpResult
{
    enum class Failure
    {
        None,
        ConnectionError,
        ProtocolError,
        DataProcessingError,
    };
    Failure failure = Failure::None;
    std::string error; // text of the failure; empty when there is none
    long status = 0;   // the final HTTP status; 0 when no answer came
    std::string body;

    bool Succeeded() const { return failure == Failure::None; }
};

// "" (None), "connection", "protocol" or "data": the names in level files and traces.
std::string_view HttpFailureName(HttpResult::Failure failure);
// The standard reason phrase of a status ("Not Found" for 404), or "" for a status it does not know.
std::string_view HttpReasonPhrase(long status);

struct HttpOptions
{
    double connectTimeout = 10;            // seconds to set up the connection (real network only)
    double totalTimeout = 20;              // seconds for the whole request, redirects included
    std::size_t maxBodyBytes = 64 * 1024;  // a longer body fails the request (DataProcessingError)
    int maxRedirects = 5;                  // redirects followed, to http and https only; 0 follows none
};

// Identifies a request of one client; 0 is none.
using HttpRequestId = std::uint64_t;

// A request started and not yet called back nor cancelled.
struct PendingHttpRequest
{
    HttpRequestId id = 0;
    std::string url;
};

class HttpClient
{
public:
    HttpClient() = default;
    explicit HttpClient(HttpOptions options) : m_Options(options) {}
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    virtual ~HttpClient();

    // Starts a GET of `url` and returns its id (never 0; ids count from 1 for each client). `onDone`
    // runs once, on a later frame (see above).
    virtual std::uint64_t Get(const std::string& url, std::function<void(const HttpResult&)> onDone) = 0;
    // Abandons a pending request: its callback never runs and its transfer stops. An id that is not
    // pending (done, cancelled, unknown) is ignored.
    virtual void Cancel(std::uint64_t id) = 0;
    // Whether the request was started and neither called back nor cancelled yet.
    virtual bool IsPending(std::uint64_t id) const = 0;
    // Requests pending now.
    virtual std::size_t PendingCount() const = 0;
    // The requests pending now, in the order they started.
    virtual std::vector<PendingHttpRequest> PendingRequests() const = 0;

    // The options of requests started from now on (those under way keep theirs).
    const HttpOptions& Options() const { return m_Options; }
    void SetOptions(const HttpOptions& options) { m_Options = options; }

    // Expires when the client is destroyed: lets a holder that outlives it (an awaiter) tell.
    std::weak_ptr<const void> Lifetime() const { return m_Lifetime; }

private:
    HttpOptions m_Options;
    std::shared_ptr<const int> m_Lifetime = std::make_shared<const int>(0);
};

// The awaiter of HttpGet: `HttpResult r = co_await HttpGet(runtime, url);` inside a routine. The
// request starts when the routine suspends on it, through the runtime's HttpService client; the
// routine resumes in the routine pass of the frame whose drain delivered the answer (always a later
// frame than the one it began waiting in). When the routine is stopped while waiting (Stop, its
// owner gone, the runtime torn down), the request is cancelled and nothing is left behind. Should
// the request end without an answer (the client replaced or destroyed, or the request cancelled by
// someone else), the routine resumes on the next frame with a ConnectionError saying so. Outside a
// routine (a task run without a scheduler) nothing is requested and the result is a ConnectionError
// "HttpGet awaited outside a routine".
class HttpGetAwaiter
{
public:
    HttpGetAwaiter(Runtime& runtime, std::string url);
    HttpGetAwaiter(const HttpGetAwaiter&) = delete;
    HttpGetAwaiter& operator=(const HttpGetAwaiter&) = delete;
    HttpGetAwaiter(HttpGetAwaiter&&) noexcept = default;
    HttpGetAwaiter& operator=(HttpGetAwaiter&&) = delete;
    ~HttpGetAwaiter();

    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h);
    HttpResult await_resume();

    // What a routine waits on; shared with the request's callback and the routine's wake condition.
    struct Shared;

private:
    Runtime* m_Runtime;
    std::string m_Url;
    std::shared_ptr<Shared> m_Shared;
};

// `co_await HttpGet(runtime, url)` inside a routine yields the HttpResult of a GET of `url`.
HttpGetAwaiter HttpGet(Runtime& runtime, std::string url);

} // namespace vigil
