// The version check over the real client against a server on 127.0.0.1 that misbehaves on purpose
// (raw sockets on a thread of its own). Whatever the server does, the check must end, log one error
// and show nothing; the frames run until the checker's routine is done, with a wall-clock cap far
// beyond the client's timeouts that only guards against a hang.
#include "game/services/VersionChecker.h"

#include "platform/app/Log.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/HttpService.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vigil::game
{
namespace
{

using namespace std::chrono_literals;

constexpr std::string_view FAILED = "[VersionChecker] Sürüm bilgisi alınırken hata oluştu: ";
constexpr auto WALL_CAP = 10s; // five times the total timeout

// What the server does with each connection once it has read the request.
struct Misbehaviour
{
    bool closeAtOnce = false;           // close without sending a byte
    std::string head;                   // sent first
    std::string unit;                   // then sent again and again, forever; none: silence, held open
    std::chrono::milliseconds every{0}; // between units
};

// Accepts connections one after another and treats each the same way until stopped. Stop() only
// shuts the sockets down (which wakes a blocked accept, recv or send); the thread closes them.
class HostileServer
{
public:
    explicit HostileServer(Misbehaviour how) : m_How(std::move(how))
    {
        m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_Listen < 0 || ::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_Listen, 8) != 0 || ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~HostileServer()
    {
        Stop();
        if (m_Listen >= 0)
            ::close(m_Listen);
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    void Stop()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Stopping = true;
            if (m_Listen >= 0)
                ::shutdown(m_Listen, SHUT_RDWR);
            if (m_Connection >= 0)
                ::shutdown(m_Connection, SHUT_RDWR);
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    int Port() const { return m_Port; }
    // The first line of the first request read.
    std::string FirstRequestLine() const
    {
        std::lock_guard lock(m_Mutex);
        return m_FirstRequestLine;
    }

private:
    void Serve()
    {
        for (;;)
        {
            const int fd = ::accept(m_Listen, nullptr, nullptr);
            if (fd < 0)
                return; // shut down
            {
                std::lock_guard lock(m_Mutex);
                if (m_Stopping)
                {
                    ::close(fd);
                    return;
                }
                m_Connection = fd;
            }
            Treat(fd);
            {
                std::lock_guard lock(m_Mutex);
                m_Connection = -1;
            }
            ::close(fd);
        }
    }

    void Treat(int fd)
    {
        if (!ReadRequest(fd) || m_How.closeAtOnce || !Send(fd, m_How.head))
            return;
        if (m_How.unit.empty())
        {
            Pause(std::chrono::hours(1));
            return;
        }
        // Until the client goes away (a failed send) or the test stops the server.
        while (Send(fd, m_How.unit) && !Pause(m_How.every))
        {
        }
    }

    bool ReadRequest(int fd)
    {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 64 * 1024)
        {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        std::lock_guard lock(m_Mutex);
        if (m_FirstRequestLine.empty())
            m_FirstRequestLine = request.substr(0, request.find("\r\n"));
        return true;
    }

    static bool Send(int fd, std::string_view bytes)
    {
        while (!bytes.empty())
        {
            const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Waits `span` or until stopped; true when stopped.
    template <typename Span> bool Pause(Span span)
    {
        std::unique_lock lock(m_Mutex);
        return m_Wake.wait_for(lock, span, [this] { return m_Stopping; });
    }

    const Misbehaviour m_How;
    int m_Listen = -1;
    int m_Port = 0;
    std::thread m_Thread;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    int m_Connection = -1;
    std::string m_FirstRequestLine;
};

struct HostileVersions : ::testing::Test
{
    Runtime runtime{1};
    RecordingLogSink log;
    SceneObject& panel = runtime.GetScene().CreateObject("UpdatePanel");

    void SetUp() override
    {
        // Whatever proxy the environment names, the local server is reached directly.
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        runtime.GetLog().SetSink(&log);
        runtime.GetApplication().SetVersion("1.0");
    }
    void TearDown() override { runtime.GetLog().SetSink(nullptr); }

    CurlHttpClient& Curl()
    {
        HttpOptions options;
        options.connectTimeout = 1;
        options.totalTimeout = 2;
        options.maxBodyBytes = 4 * 1024;
        auto client = std::make_unique<CurlHttpClient>(runtime, options);
        CurlHttpClient& raw = *client;
        runtime.Service<HttpService>().Install(std::move(client));
        return raw;
    }

    // Runs frames, with a pause on the wall clock between them, until no routine is left; false
    // when the cap came first.
    bool RunUntilChecked()
    {
        const auto cap = std::chrono::steady_clock::now() + WALL_CAP;
        while (runtime.GetRoutines().GetRunningCount() > 0)
        {
            if (std::chrono::steady_clock::now() > cap)
                return false;
            runtime.Advance(1.0 / 60.0);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    std::size_t Failures() const
    {
        std::size_t count = 0;
        for (const auto& entry : log.Entries())
            count += entry.text.rfind(FAILED, 0) == 0 ? 1 : 0;
        return count;
    }
    // The client's error in the failure line: between the prefix and ". URL: ".
    std::string FailureText() const
    {
        for (const auto& entry : log.Entries())
            if (entry.text.rfind(FAILED, 0) == 0)
                return entry.text.substr(FAILED.size(), entry.text.rfind(". URL: ") - FAILED.size());
        return "";
    }
};

TEST_F(HostileVersions, AMisbehavingServerEndsInOneLoggedFailure)
{
    struct Case
    {
        const char* what;
        Misbehaviour how;
        const char* fragment; // in the client's error ("" when any will do)
    };
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    const std::string chunk = "1000\r\n" + std::string(0x1000, '9') + "\r\n";
    const std::string filler = "X-Filler: " + std::string(1000, 'f') + "\r\n";
    const Case cases[] = {
        {"a body dripping a byte at a time", {false, ok + "Content-Length: 1000\r\n\r\n", "1", 300ms}, "timed out"},
        {"a body dripping until the server closes", {false, ok + "\r\n", "1", 300ms}, "timed out"},
        {"a body declared larger than the cap", {false, ok + "Content-Length: 1000000\r\n\r\n", "1", 300ms},
         "response body larger than 4096 bytes"},
        {"a chunked body without end", {false, ok + "Transfer-Encoding: chunked\r\n\r\n", chunk, 0ms},
         "response body larger than 4096 bytes"},
        {"headers without end", {false, ok, filler, 0ms}, "Too large response headers"},
        // libcurl gives up on a line over its header limit, in words that vary between its versions.
        {"a status line without end", {false, "HTTP/1.1 200 ", std::string(4096, 'O'), 0ms}, ""},
        {"a status line without a status", {false, "HTTP/1.1 banana\r\n\r\n", "", 0ms}, "Unsupported HTTP version"},
        {"garbage instead of a status line", {false, std::string("\x16\x03\x01\x00\xff garbage\r\n\r\n", 18), "", 0ms},
         "HTTP/0.9"},
        {"a redirect to ftp", {false, "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n", "", 0ms},
         "\"ftp\" not supported"},
        {"a redirect to a file", {false, "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n", "", 0ms},
         "\"file\" not supported"},
        {"a connection closed without a byte", {true, "", "", 0ms}, "Empty reply"},
        {"a server that never says anything", {false, "", "", 0ms}, "timed out"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.Clear();
        panel.SetActive(true);
        HostileServer server(c.how);
        ASSERT_GT(server.Port(), 0);
        CurlHttpClient& http = Curl();
        auto& checker = runtime.GetScene().CreateObject("Checker").AddComponent<VersionChecker>();
        checker.versionInfoURL = "http://127.0.0.1:" + std::to_string(server.Port()) + "/version.txt";
        checker.updatePromptPanel = &panel;

        runtime.Advance(1.0 / 60.0);
        ASSERT_EQ(runtime.GetRoutines().GetRunningCount(), 1u) << "the check waits on the server";
        EXPECT_TRUE(RunUntilChecked()) << "still waiting after the cap";
        for (int i = 0; i < 10; ++i)
            runtime.Advance(1.0 / 60.0); // nothing more may come of it

        EXPECT_EQ(Failures(), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_NE(FailureText().find(c.fragment), std::string::npos) << FailureText();
        EXPECT_FALSE(panel.IsActiveSelf());
        EXPECT_EQ(http.PendingCount(), 0u);
        EXPECT_EQ(http.TransferCount(), 0u);
        EXPECT_EQ(server.FirstRequestLine(), "GET /version.txt HTTP/1.1");

        runtime.GetScene().Destroy(checker.GetObject());
        runtime.Advance(1.0 / 60.0);
        runtime.Service<HttpService>().Install(nullptr);
        server.Stop();
    }
}

} // namespace
} // namespace vigil::game
