/*
 * Plays an HTTP server from a script. Get picks the answer and builds the whole result at once,
 * then either completes the request in m_Book straight away or parks the result in m_Timers.
 * OnFrameEnd, run after each frame, hands the timers that have come due to the same book, which
 * does the calling back. Cancel has to clear both places, the book first.
 */
#include "platform/net/ScriptedHttpClient.h"

#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace vigil
{

namespace
{
// Frame lengths summed drift below the round times a designer writes.
constexpr double TIME_SLACK = 1e-9;

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

HttpResult Failed(HttpResult::Failure failure, std::string error, long status = 0)
{
    HttpResult r;
    r.failure = failure;
    r.error = std::move(error);
    r.status = status;
    return r;
}
} // namespace

bool IsHttpUrl(std::string_view url) { return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"); }

HttpResult ScriptedHttpResult(const ScriptedHttpAnswer& answer, const HttpOptions& options)
{
    using Failure = HttpResult::Failure;
    switch (answer.error)
    {
    // No status is passed on here, so the result has 0 even if the answer names one; the two other
    // failures keep theirs.
    case Failure::ConnectionError:
        return Failed(Failure::ConnectionError, answer.message.empty() ? "could not connect to the server" : answer.message);
    case Failure::ProtocolError:
        return Failed(Failure::ProtocolError,
                      !answer.message.empty() ? answer.message
                      : answer.status > 0     ? detail::HttpStatusLine(answer.status)
                                              : std::string("protocol error"),
                      answer.status);
    case Failure::DataProcessingError:
        return Failed(Failure::DataProcessingError,
                      answer.message.empty() ? "the answer could not be processed" : answer.message, answer.status);
    case Failure::None: break;
    }
    // Checked before the status, so an oversized 404 body is a DataProcessingError, not a
    // ProtocolError. A body of exactly maxBodyBytes passes.
    if (answer.body.size() > options.maxBodyBytes)
        return Failed(Failure::DataProcessingError,
                      "response body larger than " + std::to_string(options.maxBodyBytes) + " bytes", answer.status);
    HttpResult r;
    r.status = answer.status;
    r.body = answer.body;
    if (answer.status >= 400)
    {
        r.failure = Failure::ProtocolError;
        r.error = detail::HttpStatusLine(answer.status);
    }
    return r;
}

ScriptedHttpClient::ScriptedHttpClient(Runtime& runtime, ScriptedHttpSettings settings, HttpOptions options)
    : HttpClient(options), m_Runtime(runtime), m_Book(runtime)
{
    Configure(std::move(settings));
    m_FrameEnd = m_Runtime.EventAfterFrame.Add([this] { OnFrameEnd(); });
}

// The handler captures this, so it must be gone from the event before the client is.
ScriptedHttpClient::~ScriptedHttpClient() { m_Runtime.EventAfterFrame.Remove(m_FrameEnd); }

// Rebuilds the per-URL scripts, which puts each one back at its first answer. Requests already
// waiting in m_Timers keep the results they were given, and the request counts carry on.
void ScriptedHttpClient::Configure(ScriptedHttpSettings settings)
{
    m_Settings = std::move(settings);
    m_Scripts.clear();
    for (const ScriptedHttpAnswer& answer : m_Settings.responses)
        m_Scripts[answer.url].answers.push_back(answer);
}

void ScriptedHttpClient::SetAnswer(const ScriptedHttpAnswer& answer)
{
    // The flat list is kept in step with m_Scripts, because Settings() reports it.
    std::erase_if(m_Settings.responses, [&](const ScriptedHttpAnswer& a) { return a.url == answer.url; });
    m_Settings.responses.push_back(answer);
    Script& script = m_Scripts[answer.url];
    script.answers = {answer};
    script.next = 0;
}

std::size_t ScriptedHttpClient::RequestCount(const std::string& url) const
{
    const auto it = m_Requests.find(url);
    return it != m_Requests.end() ? it->second : 0;
}

std::uint64_t ScriptedHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> onDone)
{
    const HttpRequestId id = m_Book.Open(url, std::move(onDone));
    // Counted before any check, so refused requests count too.
    ++m_Requests[url];
    const double now = m_Runtime.GetTime().GetUnscaledTime();
    if (!IsHttpUrl(url))
    {
        m_Book.Complete(id, Failed(HttpResult::Failure::ConnectionError, "unsupported URL"));
        return id;
    }
    const auto found = m_Scripts.find(url);
    // An empty list must be refused here too, since size() - 1 below would wrap around.
    if (found == m_Scripts.end() || found->second.answers.empty())
    {
        m_Book.Complete(id, Failed(HttpResult::Failure::ConnectionError, "no answer scripted for " + url));
        return id;
    }
    Script& script = found->second;
    // next stops at the list's size and the index at the last answer. With two answers, next runs
    // 0, 1, 2, 2 and the requests take answers 0, 1, 1, 1.
    const ScriptedHttpAnswer& answer = script.answers[std::min(script.next, script.answers.size() - 1)];
    if (script.next < script.answers.size())
        ++script.next;
    const HttpOptions& options = Options();
    // A negative, infinite or NaN delay counts as none.
    const double delay = std::isfinite(answer.delay) && answer.delay > 0.0 ? answer.delay : 0.0;
    // The scripted answer is used up but never seen: with a totalTimeout of 1.5 and a delay of 2,
    // the request fails 1.5 seconds from now, reporting 1500 milliseconds. A delay equal to the
    // timeout still gets its answer.
    if (options.totalTimeout > 0.0 && delay > options.totalTimeout)
    {
        const long long ms = std::llround(options.totalTimeout * 1000.0);
        m_Timers.push_back({now + options.totalTimeout, id,
                            Failed(HttpResult::Failure::ConnectionError,
                                   "Operation timed out after " + std::to_string(ms) + " milliseconds with 0 bytes received")});
        return id;
    }
    if (delay == 0.0)
        m_Book.Complete(id, ScriptedHttpResult(answer, options)); // ready now: the next drain
    else
        m_Timers.push_back({now + delay, id, ScriptedHttpResult(answer, options)});
    return id;
}

void ScriptedHttpClient::Cancel(std::uint64_t id)
{
    // An id that isn't pending has no timer worth looking for.
    if (!m_Book.Cancel(id))
        return;
    std::erase_if(m_Timers, [id](const Timer& t) { return t.id == id; });
}

bool ScriptedHttpClient::IsPending(std::uint64_t id) const { return m_Book.IsPending(id); }

std::size_t ScriptedHttpClient::PendingCount() const { return m_Book.PendingCount(); }

std::vector<PendingHttpRequest> ScriptedHttpClient::PendingRequests() const { return m_Book.PendingRequests(); }

void ScriptedHttpClient::OnFrameEnd()
{
    if (m_Timers.empty())
        return;
    // The slack lets a timer due at 0.5 fire in a frame whose summed time falls a hair short of
    // it.
    const double now = m_Runtime.GetTime().GetUnscaledTime() + TIME_SLACK;
    std::vector<Timer> due;
    for (auto it = m_Timers.begin(); it != m_Timers.end();)
    {
        if (it->due <= now)
        {
            // Moved out before being erased; erase keeps the rest in start order, which the stable
            // sort below relies on for ties.
            due.push_back(std::move(*it));
            it = m_Timers.erase(it);
        }
        else
            ++it;
    }
    // Earliest first; of equal times, in the order the requests started.
    std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    // Complete only queues the result, so no callback runs inside this loop.
    for (Timer& timer : due)
        m_Book.Complete(timer.id, std::move(timer.result));
}

} // namespace vigil
