// What `vigil run` gives a level of the network: the level's scripted answers by default, the same on
// every run, and libcurl with --real-network.
#include "apps/vigil/CommandLine.h"
#include "apps/vigil/RunCommand.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vigil::cli
{
namespace
{
namespace fs = std::filesystem;

// Each Run writes the same level.json and t.jsonl in this folder, so a test must keep the returned
// lines if it wants to compare two runs.
struct NetworkRuns : testing::Test
{
    TypeRegistry registry;
    fs::path folder = fs::temp_directory_path() / ("vigil-network-" + std::to_string(::getpid()));

    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs a level of the given top-level sections and timeline; the trace's HTTP lines, or the
    // message of a failed run.
    std::vector<std::string> Run(const std::string& top, const std::string& timeline, std::vector<std::string> args,
                                 std::string* out = nullptr)
    {
        const fs::path level = folder / "level.json";
        // top must be empty or end with a comma, since "objects" follows it directly. timeline
        // goes between the brackets, so it is the bare entries, separated by commas.
        std::ofstream(level) << "{" + top + R"("objects": [{"name": "Checker"}], "timeline": [)" + timeline + "]}";
        args.insert(args.begin(), {"run", level.string(), "--trace", (folder / "t.jsonl").string()});
        std::string error;
        const auto parsed = ParseCommandLine(args, &error);
        EXPECT_TRUE(parsed) << error;
        // A failure comes back as a single element, just like a lone trace line, so callers check
        // the size or the whole list before they index.
        if (!parsed)
            return {error};
        std::ostringstream printed, err;
        if (RunLevel(parsed->run, registry, printed, err) != 0)
            return {err.str()};
        // Filled only after a successful run; on failure the caller's string stays as it was.
        if (out != nullptr)
            *out = printed.str();
        std::ifstream trace(folder / "t.jsonl");
        std::vector<std::string> lines;
        // The search text has no closing quote after Http, so it matches both HttpRequest and
        // HttpResponse. Each such line must hold "frame", because substr throws when it is not
        // found.
        for (std::string line; std::getline(trace, line);)
            if (line.find("\"event\":\"Http") != std::string::npos)
                lines.push_back(line.substr(line.find("\"frame\""))); // the time's last digits are the frames' sum

        return lines;
    }
};

// Ends with a comma because Run puts "objects" right after it. In the raw string \n is a JSON
// escape for one character, so the body is 6 bytes long, the count the response line reports.
const std::string SECTION =
    R"("http": {"responses": [{"url": "https://example.test/version.txt", "status": 200, "body": "1.2.0\n", "delay": 0.5}]},)";

TEST_F(NetworkRuns, TheLevelsAnswersAreTheDefaultAndTheSameEveryRun)
{
    std::string printed;
    // Two seconds leave room for the request at 1 and its answer half a second later.
    const std::vector<std::string> lines =
        Run(SECTION, R"({"t": 1, "do": "httpGet", "url": "https://example.test/version.txt"})", {"--seconds", "2"}, &printed);
    // The request at t 1 falls on frame 60, so a second is 60 frames. The delay of 0.5 is 30 more,
    // and the answer is expected on the frame after those, 91.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"("frame":60,"object":"","event":"HttpRequest","url":"https://example.test/version.txt","id":1})",
                         R"("frame":91,"object":"","event":"HttpResponse","url":"https://example.test/version.txt","id":1,"status":200,"failure":"","error":"","bytes":6})",
                     }));
    EXPECT_NE(printed.find("HttpResponse"), std::string::npos) << printed;
    // Compares whole lines, frames and ids included, so the numbering of requests has to start at
    // 1 again in each run.
    EXPECT_EQ(Run(SECTION, R"({"t": 1, "do": "httpGet", "url": "https://example.test/version.txt"})", {"--seconds", "2"}), lines);
}

TEST_F(NetworkRuns, TheRealNetworkIsUsedOnlyWhenAskedFor)
{
    // A port on this machine where nothing listens: the request goes nowhere else.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed, so the port is 0 and bind lets the system pick a free one; getsockname then tells
    // which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The port is stored in network byte order, so ntohs is needed before it is printed.
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/version.txt";
    ::close(fd);
    const std::string timeline = R"({"t": 0.1, "do": "httpGet", "url": ")" + url + R"("})";

    // SECTION has an answer for another address only, so this request gets the scripted network's
    // error. The size check guards the index into the second line.
    const std::vector<std::string> scripted = Run(SECTION, timeline, {"--seconds", "1"});
    ASSERT_EQ(scripted.size(), 2u);
    EXPECT_NE(scripted[1].find("\"error\":\"no answer scripted for " + url + "\""), std::string::npos) << scripted[1];

    // The level and timeline are the same as above; the option alone has to switch the network.
    const std::vector<std::string> real = Run(SECTION, timeline, {"--seconds", "5", "--real-network"});
    ASSERT_GE(real.size(), 1u);
    EXPECT_NE(real[0].find("\"event\":\"HttpRequest\""), std::string::npos);
    // Holds even if no response arrives within the run: none of the lines may carry the scripted
    // network's error.
    for (const std::string& line : real)
        EXPECT_EQ(line.find("no answer scripted"), std::string::npos) << line;
    // Refused by this machine; how soon the refusal is seen depends on the machine, not on the run.
    if (real.size() > 1)
    {
        EXPECT_NE(real[1].find("\"failure\":\"connection\""), std::string::npos) << real[1];
    }
}

TEST(CommandLine, ReadsTheRealNetworkOption)
{
    std::string error;
    auto parsed = ParseCommandLine({"run", "a.json"}, &error);
    ASSERT_TRUE(parsed) << error;
    // Without the option the flag is false, so a level reaches the real network only on request.
    EXPECT_FALSE(parsed->run.realNetwork);
    parsed = ParseCommandLine({"run", "a.json", "--real-network"}, &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_TRUE(parsed->run.realNetwork);
    EXPECT_NE(HelpText().find("--real-network"), std::string::npos);
}

} // namespace
} // namespace vigil::cli
