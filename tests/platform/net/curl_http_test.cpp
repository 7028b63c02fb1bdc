// The libcurl backend against servers on 127.0.0.1 that the tests start themselves (cpp-httplib on a
// thread of its own; raw sockets for a server that never answers and a closed port). The runtime is
// driven frame by frame until the callback has run, pausing a millisecond between frames while the
// server works: nothing here waits on the wall clock to decide a result.
#include "net_fixture.h"

#include "platform/net/CurlHttpClient.h"

#include <httplib.h>
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include <openssl/evp.h>
#include <openssl/x509.h>
#endif

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vigil::test
{
namespace
{

using Failure = HttpResult::Failure;
using namespace std::chrono_literals;

constexpr int FRAME_CAP = 20000; // about 20 s of frames with their pauses: far beyond any case
// The length is 102400 bytes, exactly 25 pieces of 4096. The chunked route relies on that: its
// last write starts at 98304 and ends on the final byte, so changing the size to something that is
// not a multiple of 4096 would make it read past the end.
const std::string BIG(100 * 1024, 'x');

// Waits (briefly, between polls) for a server thread to be up.
template <typename Fn> bool WaitFor(Fn ready)
{
    // Gives up after 5000 polls of at least a millisecond each. The condition is asked once more
    // on return, so one that came true during the last sleep still counts.
    for (int i = 0; i < 5000 && !ready(); ++i)
        std::this_thread::sleep_for(1ms);
    return ready();
}

// The port has to be known before the routes are registered, because the absolute redirect carries
// it in its Location. The handlers run on the server's threads, so they touch nothing but the
// constant BIG and their own captures.
void Routes(httplib::Server& s, int port)
{
    const std::string self = "http://127.0.0.1:" + std::to_string(port);
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello\n", "text/plain"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such file", "text/plain");
    });
    s.Get("/teapot", [](const httplib::Request&, httplib::Response& res) {
        res.status = 418;
        res.set_content("short and stout", "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(BIG, "application/octet-stream"); });
    // The same bytes as /big under a text type, which cpp-httplib compresses when it is built for
    // it and the client accepts it. A run of one letter shrinks to far less than 1024 bytes, so
    // the capped case passes only if the cap counts decoded bytes.
    s.Get("/big-text", [](const httplib::Request&, httplib::Response& res) { res.set_content(BIG, "text/plain"); });
    s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
        // A chunked answer has no Content-Length, so a client cannot refuse it from the headers
        // and has to count the bytes as they arrive. The provider is called again with the offset
        // reached so far until it calls done(); returning true means carry on.
        res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= BIG.size())
                sink.done();
            else
                sink.write(BIG.data() + offset, 4096);
            return true;
        });
    });
    // Exactly the cap used by the test table, to pin the boundary: 1024 bytes under a limit of
    // 1024 must pass.
    s.Get("/exact", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(1024, 'e'), "application/octet-stream"); });
    // The base URL is captured by value because the handler outlives this function's local.
    s.Get("/redirect", [self](const httplib::Request&, httplib::Response& res) { res.set_redirect(self + "/hello"); });
    // Built by hand to have a Location without scheme or host and a body of its own. The table
    // expects only the target's "hello\n", so "moved" must not leak into the final result.
    s.Get("/redirect-relative", [](const httplib::Request&, httplib::Response& res) {
        res.status = 301;
        res.set_header("Location", "/hello");
        res.set_content("moved", "text/plain");
    });
    // The target is refused by its scheme, whatever is on disk. The status stays at set_redirect's
    // default of 302, which is what the table expects to be reported.
    s.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    s.Get("/redirect-ftp", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/x"); });
    s.Get("/redirect-loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/redirect-loop"); });
    s.Get("/bad-gzip", [](const httplib::Request&, httplib::Response& res) {
        // The header promises gzip and the body is plain text, so the failure comes from decoding
        // after a good 200. The binary content type keeps the server from compressing the text
        // itself.
        res.set_header("Content-Encoding", "gzip");
        res.set_content("this is not gzip at all", "application/octet-stream");
    });
}

// An HTTP server on 127.0.0.1 and a free port, on a thread of its own.
class LocalServer
{
public:
    LocalServer()
    {
        // One request a connection: a client still holding one open would keep stop() waiting.
        m_Server.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so the port is fixed by the time Url() can be
        // called. A failed bind leaves a negative port, and m_Up then stays false without waiting
        // for the server.
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        Routes(m_Server, m_Port);
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        m_Up = m_Port > 0 && WaitFor([this] { return m_Server.is_running(); });
    }
    ~LocalServer()
    {
        // stop() makes listen_after_bind return, which lets the join finish. The join must come
        // before the members go, since the thread is still using m_Server and destroying a
        // joinable std::thread ends the process.
        m_Server.stop();
        if (m_Thread.joinable())
            m_Thread.join();
    }
    bool Up() const { return m_Up; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

private:
    httplib::Server m_Server;
    int m_Port = -1;
    bool m_Up = false;
    std::thread m_Thread;
};

// A socket bound to 127.0.0.1 on a free port; listening, it takes connections into its backlog and
// never answers them.
class RawSocket
{
public:
    // Port 0 asks the system for a free port and getsockname reads back which one it chose. If any
    // step fails m_Port stays 0, which the tests check before using it. Without listen the port is
    // merely reserved.
    explicit RawSocket(bool listening)
    {
        m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_Fd < 0 || ::bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            (listening && ::listen(m_Fd, 16) != 0) || ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
    }
    ~RawSocket() { Close(); }
    void Close()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
        // Forgetting the descriptor makes a second Close, such as the destructor's after an
        // explicit one, do nothing. Otherwise it could close an unrelated descriptor that had been
        // given the same number.
        m_Fd = -1;
    }
    int Port() const { return m_Port; }

private:
    int m_Fd = -1;
    int m_Port = 0;
};

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// A TLS server whose certificate no one signed: the client must refuse it.
class SelfSignedServer
{
public:
    // Each early return leaves m_Up false and the thread unstarted, and the destructor copes with
    // whatever had been made by then. Tests must check Up() first, as a constructor cannot return
    // a failure.
    SelfSignedServer()
    {
        m_Key = EVP_RSA_gen(2048);
        m_Cert = X509_new();
        if (m_Key == nullptr || m_Cert == nullptr)
            return;
        ASN1_INTEGER_set(X509_get_serialNumber(m_Cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(m_Cert), 0);
        // Valid from now for 3600 seconds, so that expiry is not the reason the client refuses it.
        X509_gmtime_adj(X509_getm_notAfter(m_Cert), 3600);
        X509_set_pubkey(m_Cert, m_Key);
        X509_NAME* name = X509_get_subject_name(m_Cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name and the signature below is made with the
        // certificate's own key, which is what makes it self-signed: no chain leads to an
        // authority the client knows.
        X509_set_issuer_name(m_Cert, name);
        if (X509_sign(m_Cert, m_Key, EVP_sha256()) == 0)
            return;
        // Created here and not as a plain member because SSLServer needs the finished certificate
        // and key when it is constructed.
        m_Server = std::make_unique<httplib::SSLServer>(m_Cert, m_Key);
        if (!m_Server->is_valid())
            return;
        m_Server->Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello\n", "text/plain"); });
        m_Port = m_Server->bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
        m_Up = m_Port > 0 && WaitFor([this] { return m_Server->is_running(); });
    }
    ~SelfSignedServer()
    {
        if (m_Server)
            m_Server->stop();
        if (m_Thread.joinable())
            m_Thread.join();
        // The server goes before the certificate and key it was built from. Both free functions
        // accept null, so a half-finished constructor is cleaned up the same way.
        m_Server.reset();
        X509_free(m_Cert);
        EVP_PKEY_free(m_Key);
    }
    bool Up() const { return m_Up; }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_Port) + path; }

private:
    EVP_PKEY* m_Key = nullptr;
    X509* m_Cert = nullptr;
    std::unique_ptr<httplib::SSLServer> m_Server;
    int m_Port = -1;
    bool m_Up = false;
    std::thread m_Thread;
};
#endif

class CurlHttpTest : public NetTest
{
protected:
    CurlHttpTest()
    {
        // Whatever proxy the environment names, these servers are reached directly.
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    }

    // Installs a new client with these options and hands back a reference to it. The service owns
    // the client from then on, so the reference is good only until another one is installed; the
    // raw pointer is taken first because the move empties the unique_ptr.
    CurlHttpClient& Curl(HttpOptions options = {})
    {
        auto client = std::make_unique<CurlHttpClient>(runtime, options);
        CurlHttpClient* raw = client.get();
        Service().Install(std::move(client));
        return *raw;
    }
    // Requests `url` and drives the frames until its callback has run; the result, or nothing.
    std::optional<HttpResult> Fetch(HttpClient& http, const std::string& url)
    {
        std::optional<HttpResult> got;
        int count = 0;
        http.Get(url, [&](const HttpResult& r) {
            got = r;
            ++count;
        });
        RunUntil([&] { return got.has_value(); }, FRAME_CAP, 1ms);
        // A few more frames after the answer give a mistaken second callback the chance to show up
        // in the count. No answer at all is not a failure here: the caller sees an empty optional.
        Frames(3);
        EXPECT_LE(count, 1) << "exactly once";
        return got;
    }
};

TEST_F(CurlHttpTest, RequestsAgainstALocalServer)
{
    LocalServer server;
    ASSERT_TRUE(server.Up());
    RawSocket silent(true);
    // Binding without listening finds a port that was free a moment ago. Its number has to be read
    // before the socket is closed, and connecting to it should then be refused.
    RawSocket closed(false);
    ASSERT_GT(silent.Port(), 0);
    ASSERT_GT(closed.Port(), 0);
    const std::string closedUrl = "http://127.0.0.1:" + std::to_string(closed.Port()) + "/hello";
    closed.Close(); // nothing listens there now

    // One request and what must come of it. A status of 0 stands for no HTTP response at all, as
    // on a timeout, a refused connection or a rejected URL.
    struct Case
    {
        const char* what;
        std::string url;
        HttpOptions options;
        Failure failure;
        long status;
        std::string body;
        std::string error; // contained in the result's error ("" for none at all)
    };
    HttpOptions defaults;
    HttpOptions capped = defaults;
    capped.maxBodyBytes = 1024;
    HttpOptions quick = defaults;
    quick.totalTimeout = 0.3;
    HttpOptions noRedirects = defaults;
    noRedirects.maxRedirects = 0;
    const std::string silentUrl = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/hello";
    // The expectations fix what a result keeps. A 404 or 418 keeps its status and body; a body
    // over the cap or one that cannot be decoded keeps status 200 but comes back empty; a redirect
    // not followed reports 302 with no body. "onnect" matches the word with either a capital or a
    // small first letter, and "Maximum (5)" pins the default redirect limit.
    const Case cases[] = {
        {"200 with a body", server.Url("/hello"), defaults, Failure::None, 200, "hello\n", ""},
        {"404 is a protocol error", server.Url("/missing"), defaults, Failure::ProtocolError, 404, "no such file",
         "HTTP/1.1 404 Not Found"},
        {"418 and its reason", server.Url("/teapot"), defaults, Failure::ProtocolError, 418, "short and stout", "418 I'm a teapot"},
        {"a body bigger than the cap", server.Url("/big"), capped, Failure::DataProcessingError, 200, "",
         "response body larger than 1024 bytes"},
        {"a compressed body bigger than the cap", server.Url("/big-text"), capped, Failure::DataProcessingError, 200, "",
         "response body larger than 1024 bytes"},
        {"a chunked body bigger than the cap", server.Url("/big-chunked"), capped, Failure::DataProcessingError, 200, "",
         "response body larger than 1024 bytes"},
        {"a body of the cap exactly", server.Url("/exact"), capped, Failure::None, 200, std::string(1024, 'e'), ""},
        {"a big body under the default cap", server.Url("/big"), [] { HttpOptions o; o.maxBodyBytes = 200 * 1024; return o; }(),
         Failure::None, 200, BIG, ""},
        {"a server that never answers", silentUrl, quick, Failure::ConnectionError, 0, "", "timed out"},
        {"a redirect to http on the same server", server.Url("/redirect"), defaults, Failure::None, 200, "hello\n", ""},
        {"a relative redirect", server.Url("/redirect-relative"), defaults, Failure::None, 200, "hello\n", ""},
        {"a redirect with redirects off", server.Url("/redirect"), noRedirects, Failure::ConnectionError, 302, "", "redirects"},
        {"a redirect to a file URL", server.Url("/redirect-file"), defaults, Failure::ConnectionError, 302, "", "file"},
        {"a redirect to an ftp URL", server.Url("/redirect-ftp"), defaults, Failure::ConnectionError, 302, "", "ftp"},
        {"endless redirects", server.Url("/redirect-loop"), defaults, Failure::ConnectionError, 302, "", "Maximum (5) redirects"},
        {"a body that does not decode", server.Url("/bad-gzip"), defaults, Failure::DataProcessingError, 200, "", ""},
        {"connection refused on a closed port", closedUrl, defaults, Failure::ConnectionError, 0, "", "onnect"},
        {"a non-http URL", "file:///etc/passwd", defaults, Failure::ConnectionError, 0, "", "unsupported URL"},
        {"an ftp URL", "ftp://127.0.0.1/x", defaults, Failure::ConnectionError, 0, "", "unsupported URL"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new client for each row, so options and counters start afresh and nothing carries over
        // from the row before.
        CurlHttpClient& http = Curl(c.options);
        const std::optional<HttpResult> got = Fetch(http, c.url);
        ASSERT_TRUE(got.has_value()) << "no answer within " << FRAME_CAP << " frames";
        // Compared as text so that a mismatch prints the failure's name, with the error beside it.
        EXPECT_EQ(FailureText(got->failure), std::string(FailureText(c.failure))) << got->error;
        EXPECT_EQ(got->status, c.status);
        EXPECT_EQ(got->body, c.body);
        if (c.failure == Failure::None)
            EXPECT_EQ(got->error, "");
        else
        {
            EXPECT_NE(got->error, "");
            // An empty expected text is found in any string, so for the undecodable body the check
            // above, that there is some error, is the one that counts.
            EXPECT_NE(got->error.find(c.error), std::string::npos) << got->error;
        }
        EXPECT_EQ(http.PendingCount(), 0u);
        EXPECT_EQ(http.TransferCount(), 0u);
    }
}

// A rejected URL takes the same road as any other answer: the request is pending after Get, and
// its callback waits for the next frame's drain. Callers can therefore rely on Get returning
// before their callback runs, even when the failure is known at once.
TEST_F(CurlHttpTest, ANonHttpUrlFailsAtOnceWithoutATransfer)
{
    CurlHttpClient& http = Curl();
    http.Get("gopher://127.0.0.1/", Into(0));
    EXPECT_FALSE(Called(0)) << "never within Get";
    EXPECT_EQ(http.TransferCount(), 0u);
    EXPECT_EQ(http.PendingCount(), 1u);
    Frames(1);
    ASSERT_TRUE(Called(0));
    EXPECT_EQ(answers[0].result.failure, Failure::ConnectionError);
    EXPECT_EQ(answers[0].result.error, "unsupported URL");
    EXPECT_TRUE(answers[0].draining);
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
}

TEST_F(CurlHttpTest, TheCallbackRunsOnTheMainThreadInsideTheDrainAndIsTraced)
{
    LocalServer server;
    ASSERT_TRUE(server.Up());
    CurlHttpClient& http = Curl();
    const std::uint64_t id = http.Get(server.Url("/hello"), Into(0));
    EXPECT_EQ(id, 1u);
    EXPECT_TRUE(http.IsPending(id));
    ASSERT_TRUE(RunUntil([&] { return Called(0); }, FRAME_CAP, 1ms));
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(answers[0].draining);
    EXPECT_FALSE(http.IsPending(id));
    // Exactly two lines, request and response. The request is stamped @0 because no frame has run
    // yet; the response's frame depends on how fast the server was, so that part is cut off before
    // comparing. The 6 bytes are "hello\n".
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], "HttpRequest url=" + server.Url("/hello") + " id=1 @0");
    EXPECT_EQ(trace[1].substr(0, trace[1].find(" @")),
              "HttpResponse url=" + server.Url("/hello") + " id=1 status=200 failure= error= bytes=6");
}

TEST_F(CurlHttpTest, TlsCertificatesAreVerified)
{
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
    GTEST_SKIP() << "this cpp-httplib has no TLS";
#else
    SelfSignedServer server;
    ASSERT_TRUE(server.Up());
    CurlHttpClient& http = Curl();
    const std::optional<HttpResult> got = Fetch(http, server.Url("/hello"));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->failure, Failure::ConnectionError) << "a certificate no one signed is refused";
    // The wording is checked as well as the kind, since a refused connection would also be a
    // ConnectionError and prove nothing about verification.
    EXPECT_NE(got->error.find("certificate"), std::string::npos) << got->error;
    EXPECT_EQ(got->body, "");
#endif
}

TEST_F(CurlHttpTest, ManyRequestsAtOnceEachAnswerTheirOwn)
{
    LocalServer server;
    ASSERT_TRUE(server.Up());
    CurlHttpClient& http = Curl();
    const char* paths[] = {"/hello", "/missing", "/redirect", "/teapot", "/hello", "/exact"};
    for (std::size_t i = 0; i < std::size(paths); ++i)
        http.Get(server.Url(paths[i]), Into(i));
    // All six transfers exist before a single frame has run, so they are truly under way together
    // and not queued one behind another.
    EXPECT_EQ(http.TransferCount(), std::size(paths));
    ASSERT_TRUE(RunUntil([&] { return http.PendingCount() == 0; }, FRAME_CAP, 1ms));
    // Each slot must have been called exactly once; the different bodies and statuses below then
    // show that no answer reached another request's callback, the redirected one included.
    for (std::size_t i = 0; i < std::size(paths); ++i)
        EXPECT_EQ(calls[i], 1) << paths[i];
    EXPECT_EQ(answers[0].result.body, "hello\n");
    EXPECT_EQ(answers[1].result.status, 404);
    EXPECT_EQ(answers[2].result.body, "hello\n");
    EXPECT_EQ(answers[3].result.status, 418);
    EXPECT_EQ(answers[5].result.body.size(), 1024u);
}

TEST_F(CurlHttpTest, ACancelledTransferStopsAndNeverCallsBack)
{
    RawSocket silent(true);
    ASSERT_GT(silent.Port(), 0);
    CurlHttpClient& http = Curl();
    const std::uint64_t id = http.Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/", Into(0));
    Frames(3);
    EXPECT_EQ(http.TransferCount(), 1u);
    // Cancelling takes effect within the call: both counts are zero before another frame runs.
    http.Cancel(id);
    EXPECT_EQ(http.TransferCount(), 0u);
    EXPECT_EQ(http.PendingCount(), 0u);
    Frames(30);
    EXPECT_FALSE(Called(0));
    EXPECT_EQ(trace.back(), "HttpCancel url=http://127.0.0.1:" + std::to_string(silent.Port()) + "/ id=1 @3");
}

TEST_F(CurlHttpTest, AClientDestroyedWithATransferRunningCleansItUp)
{
    RawSocket silent(true);
    LocalServer server;
    ASSERT_TRUE(server.Up());
    CurlHttpClient& http = Curl();
    // Two requests in different states: this one cannot finish, while the next is answered
    // quickly. The wait below ends as soon as one transfer is over, and the test counts on its
    // callback not having run by then.
    http.Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/", Into(0));
    http.Get(server.Url("/hello"), Into(1));
    // The answered one may already be queued when the client goes: it is dropped all the same.
    RunUntil([&] { return http.TransferCount() < 2; }, FRAME_CAP, 1ms);
    // Removing the client destroys it, so `http` must not be used after this line.
    Service().Install(nullptr);
    Frames(30);
    EXPECT_FALSE(Called(0));
    EXPECT_FALSE(Called(1));
    // Straight from a runtime torn down with a transfer under way, too.
    {
        Runtime other(2);
        other.Service<HttpService>().Install(std::make_unique<CurlHttpClient>(other));
        other.Service<HttpService>().Client().Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/", [](const HttpResult&) {
            ADD_FAILURE() << "no callback after the runtime is gone";
        });
        // One frame gets the transfer going; the runtime then goes out of scope with it
        // unanswered.
        other.Advance(FRAME);
    }
}

TEST_F(CurlHttpTest, TheAwaiterWorksOnTheRealBackend)
{
    LocalServer server;
    ASSERT_TRUE(server.Up());
    Curl();
    std::optional<HttpResult> got;
    // The lambda captures nothing because captures live in the lambda object and not in the
    // coroutine's frame. The URL is taken by value so that it survives suspension, whereas `rt`
    // and `out` are references and must outlive the routine.
    const auto routine = [](Runtime& rt, std::string url, std::optional<HttpResult>& out) -> Task {
        HttpResult r = co_await HttpGet(rt, url);
        out = std::move(r);
    };
    runtime.GetRoutines().Start(routine(runtime, server.Url("/hello"), got));
    // The routine is resumed by the frames driven here, so `got` fills only once the response has
    // come back through the co_await.
    ASSERT_TRUE(RunUntil([&] { return got.has_value(); }, FRAME_CAP, 1ms));
    EXPECT_EQ(got->body, "hello\n");
    EXPECT_FALSE(CurlHttpClient::LibraryVersion().empty());
}

} // namespace
} // namespace vigil::test
