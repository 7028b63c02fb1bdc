#pragma once
// The real network: HTTP and HTTPS GETs through libcurl's multi interface, driven from the frame loop
// on the main thread (no thread of its own: at the end of every frame with a transfer under way, the
// runtime's EventAfterFrame, it lets libcurl do what it can without waiting). A finished transfer's
// result is posted to the runtime's MainThreadQueue and its callback runs at the next frame's drain.
//
//   runtime.Service<HttpService>().Install(std::make_unique<CurlHttpClient>(runtime));
//
// Every request (HttpOptions, as they are when it starts):
//   - only http:// and https:// URLs; any other fails at once (without touching the network, on the
//     next drain) with ConnectionError "unsupported URL";
//   - redirects followed, at most maxRedirects, to http and https only (a redirect to file:// or any
//     other scheme fails with ConnectionError);
//   - TLS peer and host verified against the system's certificates;
//   - connectTimeout and totalTimeout in seconds of wall time (0: no limit); running out is a
//     ConnectionError;
//   - a body over maxBodyBytes aborts the transfer (DataProcessingError "response body larger than N
//     bytes"), as does a content encoding that does not decode (gzip, deflate, br and zstd are asked
//     for and decoded);
//   - a final status of 400 or above is a ProtocolError whose text is the status line
//     ("HTTP/1.1 404 Not Found"; a reason phrase is added for HTTP/2, whose status lines have none).
// Transfers still under way when the client is destroyed are stopped and cleaned up, uncalled.
// The proxy environment variables (http_proxy, https_proxy, no_proxy) apply as libcurl reads them.
#include "platform/net/HttpClient.h"

#include <memory>
#include <string>

namespace vigil
{

class Runtime;

class CurlHttpClient final : public HttpClient
{
public:
    explicit CurlHttpClient(Runtime& runtime, HttpOptions options = {});
    ~CurlHttpClient() override;

    std::uint64_t Get(const std::string& url, std::function<void(const HttpResult&)> onDone) override;
    void Cancel(std::uint64_t id) override;
    bool IsPending(std::uint64_t id) const override;
    std::size_t PendingCount() const override;
    std::vector<PendingHttpRequest> PendingRequests() const override;

    // Transfers under way in libcurl now (pending requests whose result is not yet queued).
    std::size_t TransferCount() const;
    // The version of the libcurl in use, "7.88.1".
    static std::string LibraryVersion();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace vigil
