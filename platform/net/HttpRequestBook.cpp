/*
 * Keeps the URL and callback of each request from Open until it is delivered or cancelled,
 * whichever comes first. Complete only posts a task to the main thread's queue; when that task
 * runs, Core::Deliver takes the entry out of the map, traces the response and calls back. The map
 * entry alone decides whether a callback may still run, so a cancel that lands between Complete
 * and the drain wins.
 */
#include "platform/net/HttpRequestBook.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <map>
#include <utility>

namespace vigil::detail
{

// Held by shared_ptr so that a posted task can watch it through a weak_ptr and find out whether
// the book still exists.
struct HttpRequestBook::Core
{
    struct Pending
    {
        std::string url;
        std::function<void(const HttpResult&)> onDone;
    };

    explicit Core(Runtime& runtime_) : runtime(runtime_), poster(runtime_.GetMainThread().Poster()) {}

    void Deliver(HttpRequestId id, HttpResult& result)
    {
        const auto it = pending.find(id);
        if (it == pending.end())
            return; // cancelled after it completed
        // The entry leaves the map before the callback runs, so the callback sees its request as
        // no longer pending and may open or cancel others without disturbing this iterator.
        Pending done = std::move(it->second);
        pending.erase(it);
        if (Trace* trace = Tracing(runtime))
            trace->Record(nullptr, TraceEvents::HttpResponse,
                          {{TraceEvents::HttpResponse.url, done.url},
                           {TraceEvents::HttpResponse.id, static_cast<std::int64_t>(id)},
                           {TraceEvents::HttpResponse.status, static_cast<std::int64_t>(result.status)},
                           {TraceEvents::HttpResponse.failure, std::string(HttpFailureName(result.failure))},
                           {TraceEvents::HttpResponse.error, result.error},
                           {TraceEvents::HttpResponse.bytes, static_cast<std::int64_t>(result.body.size())}});
        if (done.onDone)
            done.onDone(result);
    }

    Runtime& runtime;
    MainThreadPoster poster;
    std::map<HttpRequestId, Pending> pending;
    // Only counts up, so a late result can't match a newer request's entry.
    HttpRequestId nextId = 1;
};

HttpRequestBook::HttpRequestBook(Runtime& runtime) : m_Core(std::make_shared<Core>(runtime)) {}

HttpRequestBook::~HttpRequestBook() = default;

HttpRequestId HttpRequestBook::Open(const std::string& url, std::function<void(const HttpResult&)> onDone)
{
    const HttpRequestId id = m_Core->nextId++;
    m_Core->pending.emplace(id, Core::Pending{url, std::move(onDone)});
    if (Trace* trace = Tracing(m_Core->runtime))
        trace->Record(nullptr, TraceEvents::HttpRequest,
                      {{TraceEvents::HttpRequest.url, url},
                       {TraceEvents::HttpRequest.id, static_cast<std::int64_t>(id)}});
    return id;
}

void HttpRequestBook::Complete(HttpRequestId id, HttpResult result)
{
    // The core is held while the callback runs, so that a callback may destroy the client.
    m_Core->poster.Post([weak = std::weak_ptr<Core>(m_Core), id, result = std::move(result)]() mutable {
        // The lock fails once the book is gone, which drops the result uncalled.
        if (const std::shared_ptr<Core> core = weak.lock())
            core->Deliver(id, result);
    });
}

bool HttpRequestBook::Cancel(HttpRequestId id)
{
    const auto it = m_Core->pending.find(id);
    if (it == m_Core->pending.end())
        return false;
    // Taken out before the erase, since the trace entry below still needs it.
    const std::string url = std::move(it->second.url);
    m_Core->pending.erase(it);
    if (Trace* trace = Tracing(m_Core->runtime))
        trace->Record(nullptr, TraceEvents::HttpCancel,
                      {{TraceEvents::HttpCancel.url, url},
                       {TraceEvents::HttpCancel.id, static_cast<std::int64_t>(id)}});
    return true;
}

bool HttpRequestBook::IsPending(HttpRequestId id) const { return m_Core->pending.count(id) != 0; }

std::size_t HttpRequestBook::PendingCount() const { return m_Core->pending.size(); }

std::vector<PendingHttpRequest> HttpRequestBook::PendingRequests() const
{
    // Ids count up, so the map's order is the order the requests started in.
    std::vector<PendingHttpRequest> requests;
    requests.reserve(m_Core->pending.size());
    for (const auto& [id, pending] : m_Core->pending)
        requests.push_back({id, pending.url});
    return requests;
}

std::string HttpStatusLine(long status)
{
    std::string line = "HTTP/1.1 " + std::to_string(status);
    const std::string_view reason = HttpReasonPhrase(status);
    // A status with no reason phrase gives just the number, without a trailing space.
    if (!reason.empty())
    {
        line += ' ';
        line += reason;
    }
    return line;
}

} // namespace vigil::detail
