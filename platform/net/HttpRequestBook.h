#pragma once
// What the HTTP backends share (internal to platform/net): the ids of one client's requests, the
// callbacks of those pending, delivery of results through the runtime's main-thread queue, and the
// HttpRequest / HttpResponse / HttpCancel trace entries (see HttpClient.h).
#include "platform/net/HttpClient.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vigil
{

class Runtime;

namespace detail
{

class HttpRequestBook
{
public:
    explicit HttpRequestBook(Runtime& runtime);
    HttpRequestBook(const HttpRequestBook&) = delete;
    HttpRequestBook& operator=(const HttpRequestBook&) = delete;
    // Pending requests are dropped uncalled; results already queued are dropped at the drain.
    ~HttpRequestBook();

    // Registers a pending request of `url` and traces HttpRequest; returns its id (from 1).
    HttpRequestId Open(const std::string& url, std::function<void(const HttpResult&)> onDone);
    // Queues the request's result for the next drain of the main-thread queue, where (if the request
    // is still pending then) it stops being pending, HttpResponse is traced and the callback runs.
    void Complete(HttpRequestId id, HttpResult result);
    // Drops a pending request without calling it back and traces HttpCancel; false when it was not pending.
    bool Cancel(HttpRequestId id);
    bool IsPending(HttpRequestId id) const;
    std::size_t PendingCount() const;
    std::vector<PendingHttpRequest> PendingRequests() const;

private:
    struct Core;
    std::shared_ptr<Core> m_Core;
};

// "HTTP/1.1 404 Not Found" for 404 (the text of a ProtocolError when no status line was seen).
std::string HttpStatusLine(long status);

} // namespace detail
} // namespace vigil
