/*
 * Puts failures and status codes into words, and lets a routine wait for a GET with co_await.
 * await_suspend sends the request and puts the routine to sleep on a condition over a shared
 * state; the request's callback fills that state, and await_resume takes the result out or
 * explains why there is none. The state also watches the client's lifetime, so a routine wakes
 * even if its client is replaced or the request cancelled.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/HttpService.h"
#include "platform/runtime/Runtime.h"

#include <utility>

namespace vigil
{

HttpClient::~HttpClient() = default;

std::string_view HttpFailureName(HttpResult::Failure failure)
{
    switch (failure)
    {
    case HttpResult::Failure::None: return "";
    case HttpResult::Failure::ConnectionError: return "connection";
    case HttpResult::Failure::ProtocolError: return "protocol";
    case HttpResult::Failure::DataProcessingError: return "data";
    }
    return "";
}

// A code not listed gives an empty phrase, which callers can test for to leave a status line as it
// is.
std::string_view HttpReasonPhrase(long status)
{
    switch (status)
    {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 511: return "Network Authentication Required";
    default: return "";
    }
}

// The awaiter's state, shared by the awaiter (in the routine's frame), the request's callback (weakly)
// and the routine's wake condition.
struct HttpGetAwaiter::Shared
{
    bool done = false;
    HttpResult result;
    // May be followed only while clientLife has not expired; the pointer itself does not keep the
    // client alive.
    HttpClient* client = nullptr;
    std::weak_ptr<const void> clientLife;
    // 0 until a request has been sent.
    HttpRequestId id = 0;

    // The answer came, or none will: the client is gone, or the request was cancelled.
    bool Ended() const
    {
        // The order matters: an answer that came counts even if the client has since gone, and the
        // lifetime is checked before the client is touched.
        if (done)
            return true;
        if (clientLife.expired())
            return true;
        return !client->IsPending(id);
    }
    // True only while there is a request left to cancel, so the destructor does nothing after an
    // answer or when none was sent.
    bool StillPending() const { return !done && id != 0 && !clientLife.expired() && client->IsPending(id); }
};

namespace
{
HttpResult Unanswered(std::string error)
{
    HttpResult r;
    r.failure = HttpResult::Failure::ConnectionError;
    r.error = std::move(error);
    return r;
}
} // namespace

HttpGetAwaiter::HttpGetAwaiter(Runtime& runtime, std::string url)
    : m_Runtime(&runtime), m_Url(std::move(url)), m_Shared(std::make_shared<Shared>())
{
}

HttpGetAwaiter::~HttpGetAwaiter()
{
    // The routine ended while it waited (stopped, its owner gone): the request goes with it.
    if (m_Shared && m_Shared->StillPending())
        m_Shared->client->Cancel(m_Shared->id);
}

bool HttpGetAwaiter::await_suspend(Task::Handle h)
{
    const RoutineState* routine = h.promise().routine;
    // Without a scheduler nothing would ever wake the coroutine. Returning false resumes it at
    // once, and done makes await_resume hand out this failure.
    if (routine == nullptr || routine->scheduler == nullptr)
    {
        m_Shared->done = true;
        m_Shared->result = Unanswered("HttpGet awaited outside a routine");
        return false;
    }
    HttpClient& client = m_Runtime->Service<HttpService>().Client();
    m_Shared->client = &client;
    m_Shared->clientLife = client.Lifetime();
    // Held weakly so that a callback running after the routine has ended finds nothing and does
    // nothing, instead of writing into a dead frame.
    const std::weak_ptr<Shared> weak = m_Shared;
    m_Shared->id = client.Get(m_Url, [weak](const HttpResult& result) {
        if (const std::shared_ptr<Shared> shared = weak.lock())
        {
            shared->result = result;
            shared->done = true;
        }
    });
    // The condition holds the state strongly, so it can be tested whatever becomes of the awaiter.
    // Until's own answer is returned, which leaves it to decide whether the routine suspends.
    Until wake([shared = m_Shared] { return shared->Ended(); });
    return wake.await_suspend(h);
}

// Checks in the same order as Ended. The result is moved out, so it can be taken only once. With
// no answer and the client still alive, the request must have left the pending ones by being
// cancelled.
HttpResult HttpGetAwaiter::await_resume()
{
    if (m_Shared->done)
        return std::move(m_Shared->result);
    if (m_Shared->clientLife.expired())
        return Unanswered("the HTTP client was replaced or destroyed before the answer came");
    return Unanswered("cancelled");
}

// Sends nothing yet: the request starts in await_suspend, and the runtime must still exist then.
// The awaiter keeps its own copy of the URL, so the caller's string need not last.
HttpGetAwaiter HttpGet(Runtime& runtime, std::string url) { return HttpGetAwaiter(runtime, std::move(url)); }

} // namespace vigil
