// What `vigil run` does with a request still pending when the run ends (one error line, then the
// request cancelled), and --real-time, which paces the frames to the wall clock so that the real
// network gets the run's length in real time. Through the real binary, against a server on
// 127.0.0.1 that the test starts (cpp-httplib on a thread of its own).
#include "VigilProcess.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vigil::cli
{
namespace
{
using namespace std::chrono_literals;

// "/never" answers only once the test lets it (at the latest when the server goes); "/soon" answers
// "1.2.0\n" after 200 ms.
class LocalServer
{
public:
    LocalServer()
    {
        m_Server.set_keep_alive_max_count(1);
        m_Server.Get("/never", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 6000 && !m_Released; ++i)
                std::this_thread::sleep_for(10ms);
            res.set_content("late\n", "text/plain");
        });
        m_Server.Get("/soon", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(200ms);
            res.set_content("1.2.0\n", "text/plain");
        });
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !m_Server.is_running(); ++i)
            std::this_thread::sleep_for(1ms);
    }
    ~LocalServer()
    {
        m_Released = true;
        m_Server.stop();
        if (m_Thread.joinable())
            m_Thread.join();
    }
    bool Up() const { return m_Port > 0 && m_Server.is_running(); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

private:
    httplib::Server m_Server;
    std::atomic<bool> m_Released{false};
    int m_Port = -1;
    std::thread m_Thread;
};

class RunEnd : public test::VigilFolders
{
protected:
    RunEnd() : VigilFolders("run-end") {}

    // Runs a level that requests `url` at 0.1 s; the trace's Log and Http lines from "frame" on.
    std::vector<std::string> Run(const std::string& top, const std::string& url, std::vector<std::string> options,
                                 test::VigilResult* result = nullptr)
    {
        Write("level.json", "{" + top + R"("objects": [{"name": "Checker"}], "timeline": [{"t": 0.1, "do": "httpGet", "url": ")" +
                                url + R"("}]})");
        options.insert(options.begin(), {"run", "level.json", "--quiet", "--trace", "t.jsonl"});
        const test::VigilResult r = Vigil(options);
        EXPECT_EQ(r.status, 0) << r.err;
        if (result != nullptr)
            *result = r;
        std::vector<std::string> lines;
        std::istringstream trace(Read("t.jsonl"));
        for (std::string line; std::getline(trace, line);)
            if (line.find("\"event\":\"Http") != std::string::npos || line.find("\"event\":\"Log\"") != std::string::npos)
                lines.push_back(line.substr(line.find("\"frame\"")));
        return lines;
    }
};

TEST_F(RunEnd, AScriptedAnswerDueAfterTheEndIsOneErrorLineAndACancel)
{
    const std::string url = "https://example.test/version.txt";
    const std::vector<std::string> lines =
        Run(R"("http": {"responses": [{"url": ")" + url + R"(", "body": "1.2.0\n", "delay": 5}]},)", url, {"--seconds", "1"});
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"("frame":6,"object":"","event":"HttpRequest","url":"https://example.test/version.txt","id":1})",
                         R"("frame":60,"object":"","event":"Log","level":"error","text":"HTTP GET https://example.test/version.txt: the run ended at 1.00 s before the answer reached the game; the request is cancelled"})",
                         R"("frame":60,"object":"","event":"HttpCancel","url":"https://example.test/version.txt","id":1})",
                     }));
}

TEST_F(RunEnd, ARealRequestStillWaitingAtTheEndIsOneErrorLineThatPointsToRealTime)
{
    LocalServer server;
    ASSERT_TRUE(server.Up());
    const std::string url = server.Url("/never");
    const std::vector<std::string> lines = Run("", url, {"--seconds", "0.5", "--real-network"});
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("\"event\":\"HttpRequest\""), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], R"("frame":30,"object":"","event":"Log","level":"error","text":"HTTP GET )" + url +
                            R"(: the run ended at 0.50 s before the answer reached the game; the request is cancelled )"
                            R"x((--real-time gives the network the run's length in real time)"})x");
    EXPECT_EQ(lines[2], R"("frame":30,"object":"","event":"HttpCancel","url":")" + url + R"(","id":1})");
}

TEST_F(RunEnd, RealTimeTakesTheRunsLengthOnTheWallClockAndTheServerIsHeard)
{
    LocalServer server;
    ASSERT_TRUE(server.Up());
    const std::string url = server.Url("/soon");
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> lines = Run("", url, {"--seconds", "2", "--real-network", "--real-time"});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Only a lower bound: a busy machine may take longer, never shorter.
    EXPECT_GE(took.count(), 1.9);
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_NE(lines[1].find(R"("event":"HttpResponse","url":")" + url + R"(","id":1,"status":200,"failure":"","error":"","bytes":6})"),
              std::string::npos)
        << lines[1];
}

TEST_F(RunEnd, RealTimeIsInTheHelp)
{
    const test::VigilResult r = Vigil({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--real-time"), std::string::npos) << r.out;
}

} // namespace
} // namespace vigil::cli
