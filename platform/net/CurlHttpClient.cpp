/*
 * Runs HTTP GETs as libcurl easy handles inside one multi handle that is polled at the end of a
 * frame. A request is first opened in the book, which gives it an id and holds its callback; a
 * transfer is then configured, joined to the multi handle and kept in a map under that id. While
 * polling, libcurl calls back into the transfer to collect status line and body, and a finished
 * one is turned into a result, released and handed to the book. Cancelling goes through the book
 * first, then drops the transfer if there still is one.
 */
#include "platform/net/CurlHttpClient.h"

#include "platform/net/HttpRequestBook.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/runtime/Runtime.h"

#include <curl/curl.h>

#include <cmath>
#include <map>
#include <string_view>
#include <utility>

namespace vigil
{

namespace
{

void InitializeLibcurl()
{
    // Once per process, never undone: libcurl's global state outlives every client.
    static const bool initialized = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialized;
}

// Rounds up so that a tiny positive limit does not turn into 0, which means no limit: 0.0004 s is
// 0.4 ms and becomes 1. Large values stop at 2147483647, the most a 32-bit long holds.
long Milliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return 0; // no limit
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= 2147483647.0 ? 2147483647L : static_cast<long>(ms);
}

HttpResult Failed(HttpResult::Failure failure, std::string error, long status = 0)
{
    HttpResult r;
    r.failure = failure;
    r.error = std::move(error);
    r.status = status;
    return r;
}

std::string Trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

// One transfer under way.
struct Transfer
{
    // The map key, kept here too because libcurl hands back a pointer to the transfer, from which
    // the id is read.
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    // Most body bytes accepted. With 0, the first body byte already aborts the transfer.
    std::size_t cap = 0;
    bool overCap = false;
    std::string body;
    std::string statusLine; // of the latest response (a redirect's, then the final one's)
    char errors[CURL_ERROR_SIZE] = {};
};

// libcurl may call this many times per response, with one chunk each time.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    Transfer& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The body never grows past the cap, so the subtraction cannot wrap, whereas adding the two
    // sizes could for a huge cap. With a cap of 65536 and 65000 bytes held, 536 more fit and a
    // chunk of 1000 is refused.
    if (bytes > t.cap - t.body.size())
    {
        t.overCap = true;
        return 0; // anything but `bytes` aborts the transfer
    }
    t.body.append(data, bytes);
    return bytes;
}

// libcurl passes one complete header line per call, status lines included. After a 302 followed by
// a 200, the line kept is that of the 200.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    Transfer& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line.substr(0, 5) == "HTTP/")
    {
        // A new response begins (after a redirect): what came before was not its body.
        t.statusLine = Trimmed(line);
        t.body.clear();
    }
    return bytes;
}

// "HTTP/1.1 404 Not Found" as the server sent it; the reason phrase added when it sent none.
std::string StatusText(const Transfer& t, long status)
{
    if (t.statusLine.empty())
        return detail::HttpStatusLine(status);
    // Looks for a second space, the one before the reason phrase. "HTTP/2 404" has its only space
    // at 6, so the search from 7 finds nothing and the result is "HTTP/2 404 Not Found". Trimming
    // has already removed a trailing space that would pass for a phrase.
    const std::size_t code = t.statusLine.find(' ');
    const std::size_t reason = code == std::string::npos ? std::string::npos : t.statusLine.find(' ', code + 1);
    if (reason != std::string::npos)
        return t.statusLine;
    const std::string_view phrase = HttpReasonPhrase(status);
    return phrase.empty() ? t.statusLine : t.statusLine + " " + std::string(phrase);
}

// Must run while the easy handle is alive, since the status is read from it. It moves the body out
// of a transfer that succeeded.
HttpResult ResultOf(Transfer& t, CURLcode code)
{
    using Failure = HttpResult::Failure;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // The error buffer starts zeroed, so an empty first character means libcurl wrote no detail
    // and the generic text for the code is used.
    const std::string message = t.errors[0] != '\0' ? Trimmed(t.errors) : std::string(curl_easy_strerror(code));
    // Tested before the general failure case: a chunk refused by OnBody reaches here as a write
    // error and would otherwise be reported as a ConnectionError.
    if (t.overCap || code == CURLE_FILESIZE_EXCEEDED)
        return Failed(Failure::DataProcessingError, "response body larger than " + std::to_string(t.cap) + " bytes", status);
    if (code == CURLE_BAD_CONTENT_ENCODING)
        return Failed(Failure::DataProcessingError, message, status);
    if (code != CURLE_OK)
        return Failed(Failure::ConnectionError, message, status);
    HttpResult r;
    r.status = status;
    r.body = std::move(t.body);
    // An error status is still CURLE_OK to libcurl, as the transfer itself worked, so it is sorted
    // out here and keeps its body.
    if (status >= 400)
    {
        r.failure = Failure::ProtocolError;
        r.error = StatusText(t, status);
    }
    return r;
}

// Sets what keeps a request to http and https; false when this libcurl refuses any of it.
bool LimitProtocols(CURL* easy)
{
#if LIBCURL_VERSION_NUM >= 0x075500 // 7.85.0: the protocols by name
    // The first option covers the requested URL, the second the targets of redirects.
    return curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
    const long protocols = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    return curl_easy_setopt(easy, CURLOPT_PROTOCOLS, protocols) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, protocols) == CURLE_OK;
#endif
}

} // namespace

struct CurlHttpClient::Impl
{
    explicit Impl(Runtime& runtime_) : runtime(runtime_), book(runtime_)
    {
        InitializeLibcurl();
        multi = curl_multi_init();
        // The handler captures this, so the Impl must stay at one address until the handler is
        // removed; the client holds it by unique_ptr.
        frameEnd = runtime.EventAfterFrame.Add([this] { Poll(); });
    }
    ~Impl()
    {
        // The runtime must still exist here. Easy handles leave the multi handle before it is
        // cleaned up, and the transfers they point into are freed after that.
        runtime.EventAfterFrame.Remove(frameEnd);
        for (auto& [id, transfer] : transfers)
            Release(*transfer);
        transfers.clear();
        if (multi != nullptr)
            curl_multi_cleanup(multi);
    }

    void Release(Transfer& t)
    {
        if (multi != nullptr)
            curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    // The request fails without a transfer; its callback runs at the next drain.
    void Refuse(HttpRequestId id, std::string error)
    {
        book.Complete(id, Failed(HttpResult::Failure::ConnectionError, std::move(error)));
    }

    // Joining the multi handle comes last in the chain, so false means the easy handle was never
    // added and the caller merely has to clean it up. libcurl copies the URL but keeps the
    // pointers to the transfer, its error buffer included, so the transfer must not move or die
    // before Release.
    bool Start(Transfer& t, const std::string& url, const HttpOptions& options)
    {
        CURL* easy = t.easy;
        const auto set = [&](CURLoption option, auto value) { return curl_easy_setopt(easy, option, value) == CURLE_OK; };
        // Negative values become 0 because libcurl reads -1 as unlimited. With 0, a redirect fails
        // the request instead of being returned as the answer.
        const long redirects = options.maxRedirects > 0 ? options.maxRedirects : 0;
        return set(CURLOPT_URL, url.c_str()) && LimitProtocols(easy) && set(CURLOPT_HTTPGET, 1L) &&
               set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, redirects) &&
               set(CURLOPT_SSL_VERIFYPEER, 1L) && set(CURLOPT_SSL_VERIFYHOST, 2L) &&
               set(CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.connectTimeout)) &&
               set(CURLOPT_TIMEOUT_MS, Milliseconds(options.totalTimeout)) && set(CURLOPT_NOSIGNAL, 1L) &&
               set(CURLOPT_ACCEPT_ENCODING, "") &&
               (t.cap == 0 || set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.cap))) &&
               set(CURLOPT_WRITEFUNCTION, &OnBody) && set(CURLOPT_WRITEDATA, static_cast<void*>(&t)) &&
               set(CURLOPT_HEADERFUNCTION, &OnHeader) && set(CURLOPT_HEADERDATA, static_cast<void*>(&t)) &&
               set(CURLOPT_ERRORBUFFER, t.errors) && set(CURLOPT_PRIVATE, static_cast<void*>(&t)) &&
               set(CURLOPT_USERAGENT, "Vigil/0.1") && curl_multi_add_handle(multi, easy) == CURLM_OK;
    }

    HttpRequestId Get(const std::string& url, std::function<void(const HttpResult&)> onDone, const HttpOptions& options)
    {
        // Opened before any check, so that a refused request also has an id and reports through
        // its callback.
        const HttpRequestId id = book.Open(url, std::move(onDone));
        if (!IsHttpUrl(url))
        {
            Refuse(id, "unsupported URL");
            return id;
        }
        if (multi == nullptr)
        {
            Refuse(id, "libcurl could not be set up");
            return id;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->id = id;
        // Set before Start, which reads it for the file size limit. libcurl takes a limit of 0 as
        // none, so Start leaves that option out and OnBody does the refusing.
        transfer->cap = options.maxBodyBytes;
        transfer->easy = curl_easy_init();
        if (transfer->easy == nullptr)
        {
            Refuse(id, "libcurl could not start a transfer");
            return id;
        }
        if (!Start(*transfer, url, options))
        {
            curl_easy_cleanup(transfer->easy);
            Refuse(id, "libcurl refused the transfer's settings");
            return id;
        }
        transfers.emplace(id, std::move(transfer));
        return id;
    }

    void Cancel(HttpRequestId id)
    {
        if (!book.Cancel(id))
            return;
        // A pending request may have no transfer: it was refused, or its result is queued and its
        // callback has yet to run.
        if (const auto it = transfers.find(id); it != transfers.end())
        {
            Release(*it->second);
            transfers.erase(it);
        }
    }

    // Lets libcurl move every transfer on without waiting, and queues the results of those done.
    void Poll()
    {
        if (transfers.empty())
            return;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        // One perform can finish several transfers, so messages are read until none is left.
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            // Taken before the handle goes, which takes the message with it.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            char* user = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &user);
            Transfer& t = *reinterpret_cast<Transfer*>(user);
            // Copied because erasing destroys the transfer t refers to. The result is likewise
            // built before Release, which ends the handle it is read from.
            const HttpRequestId id = t.id;
            HttpResult result = ResultOf(t, code);
            Release(t);
            transfers.erase(id);
            book.Complete(id, std::move(result));
        }
    }

    Runtime& runtime;
    detail::HttpRequestBook book;
    CURLM* multi = nullptr;
    // Held by pointer so that a transfer keeps its address, which libcurl has stored, when
    // ownership moves into the map.
    std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
    EventConnection frameEnd = 0;
};

CurlHttpClient::CurlHttpClient(Runtime& runtime, HttpOptions options)
    : HttpClient(options), m_Impl(std::make_unique<Impl>(runtime))
{
}

// Defined here, where Impl is complete, as unique_ptr needs in order to delete it.
CurlHttpClient::~CurlHttpClient() = default;

std::uint64_t CurlHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> onDone)
{
    // The options are read at this call and their values set on the new handle, so later changes
    // do not reach it.
    return m_Impl->Get(url, std::move(onDone), Options());
}

void CurlHttpClient::Cancel(std::uint64_t id) { m_Impl->Cancel(id); }

bool CurlHttpClient::IsPending(std::uint64_t id) const { return m_Impl->book.IsPending(id); }

std::size_t CurlHttpClient::PendingCount() const { return m_Impl->book.PendingCount(); }

std::vector<PendingHttpRequest> CurlHttpClient::PendingRequests() const { return m_Impl->book.PendingRequests(); }

std::size_t CurlHttpClient::TransferCount() const { return m_Impl->transfers.size(); }

std::string CurlHttpClient::LibraryVersion()
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && info->version != nullptr ? info->version : "";
}

} // namespace vigil
