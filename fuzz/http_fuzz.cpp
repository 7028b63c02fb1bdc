// Any bytes as a server's answer (status line, headers, body) to the version check. The bytes go
// three ways: straight to the version parser; as the scripted client's answer (the status and body
// read from them) to a level's VersionChecker; and, raw, from a server on 127.0.0.1 to the same
// checker over the real client, which must take whatever comes (a bad status line, a lying
// Content-Length, a broken chunked or compressed body) as a result and never crash or hang.
#include "fuzz/FuzzSupport.h"
#include "fuzz/LevelTypes.h"
#include "game/services/VersionChecker.h"
#include "platform/level/LevelLoader.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/HttpService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace
{

// Answers every connection with the bytes of the input being run, then closes it.
class RawServer
{
public:
    RawServer()
    {
        m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_Listen < 0 || ::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_Listen, 16) != 0 || ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort(); // no loopback: the target cannot run at all
        m_Port = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach(); // lives as long as the process
    }

    int Port() const { return m_Port; }
    void SetAnswer(std::string_view bytes)
    {
        std::lock_guard lock(m_Mutex);
        m_Answer.assign(bytes);
    }

private:
    void Serve()
    {
        for (;;)
        {
            const int connection = ::accept(m_Listen, nullptr, nullptr);
            if (connection < 0)
                continue;
            // Read the request's head (a GET has no body), then answer whatever it was.
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384)
            {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            std::string answer;
            {
                std::lock_guard lock(m_Mutex);
                answer = m_Answer;
            }
            std::size_t sent = 0;
            while (sent < answer.size())
            {
                const ssize_t n = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
        }
    }

    int m_Listen = -1;
    int m_Port = 0;
    std::mutex m_Mutex;
    std::string m_Answer;
};

RawServer& Server()
{
    static RawServer* server = new RawServer(); // never destroyed: its thread runs until exit
    return *server;
}

// A level of one VersionChecker asking `url`, with a panel for it to show.
std::string CheckerLevel(const std::string& url)
{
    return R"({"objects": [
        {"name": "UpdatePanel", "active": false},
        {"name": "Updates", "components": [{"type": "VersionChecker", "versionInfoURL": ")" +
           url + R"(", "updatePromptPanel": "UpdatePanel"}]}]})";
}

// The status of a status line "HTTP/1.1 404 Not Found" (200 when it has none in 100..599) and the
// body after the first blank line (the whole input when there is none).
vigil::ScriptedHttpAnswer ScriptedAnswer(std::string_view bytes, const std::string& url)
{
    vigil::ScriptedHttpAnswer answer;
    answer.url = url;
    const std::size_t space = bytes.find(' ');
    if (space != std::string_view::npos && space + 4 <= bytes.size())
    {
        long status = 0;
        for (std::size_t i = space + 1; i < space + 4; ++i)
            status = bytes[i] >= '0' && bytes[i] <= '9' ? status * 10 + (bytes[i] - '0') : -1000;
        if (status >= 100 && status <= 599)
            answer.status = status;
    }
    std::size_t blank = bytes.find("\r\n\r\n");
    answer.body = std::string(blank == std::string_view::npos ? bytes : bytes.substr(blank + 4));
    return answer;
}

// Runs frames until the checker's request has been answered (and a few more for what follows).
void RunCheck(vigil::Runtime& runtime, vigil::HttpClient& client)
{
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int after = 0;
    for (int frame = 0; after < 3; ++frame)
    {
        runtime.Advance(1.0 / 30.0);
        if (frame > 0 && client.PendingCount() == 0)
            ++after;
        else if (std::chrono::steady_clock::now() > cap)
            std::abort(); // the client's own timeout (1 s) did not end the request
        else if (frame > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void CheckOnce(std::string_view bytes, bool realNetwork)
{
    vigil::fuzz::QuietSink sink;
    vigil::Runtime runtime(1);
    runtime.GetLog().SetSink(&sink);
    runtime.GetApplication().SetVersion("1.2.0");
    runtime.BeginPlay();
    const std::string url = "http://127.0.0.1:" + std::to_string(Server().Port()) + "/version.txt";
    std::string error;
    if (!vigil::LoadLevelText(runtime, CheckerLevel(url), "http.json", vigil::fuzz::LevelTypes(), &error))
        std::abort();
    auto& http = runtime.Service<vigil::HttpService>();
    if (realNetwork)
    {
        vigil::HttpOptions options;
        options.connectTimeout = 1;
        options.totalTimeout = 1;
        options.maxBodyBytes = 1024;
        http.Install(std::make_unique<vigil::CurlHttpClient>(runtime, options));
    }
    else
    {
        vigil::ScriptedHttpSettings settings;
        settings.responses.push_back(ScriptedAnswer(bytes, url));
        http.Configure(std::move(settings));
    }
    RunCheck(runtime, http.Client());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::string error;
    bool malformed = false;
    if (!vigil::game::AppVersion::Parse(bytes, &error, &malformed) && error.empty())
        std::abort(); // a refused version always says why

    CheckOnce(bytes, false);
    Server().SetAnswer(bytes);
    CheckOnce(bytes, true);
    return 0;
}
