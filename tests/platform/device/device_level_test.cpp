// The level's "device" section reaching the device services, its mistakes named by their place, and
// the timeline's "setReachability" taking the network away and giving it back.
#include "platform/level/level_fixture.h"

#include "platform/device/DeviceInfo.h"
#include "platform/device/DisplaySettings.h"
#include "platform/device/Reachability.h"
#include "platform/runtime/Trace.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

constexpr double FRAME = 1.0 / 60.0;

// Pastes both parts into the JSON text as they are. A non-empty top must therefore end with a
// comma, since "navigation" follows it directly, while timeline holds whole entries separated by
// commas with none at the end. Both may be empty: the result is still valid JSON with an empty
// timeline.
std::string LevelWith(const std::string& top, const std::string& timeline = "")
{
    return "{" + top + R"("navigation": {"enabled": false}, "objects": [{"name": "Crate"}], "timeline": [)" + timeline + "]}";
}

class DeviceLevelTest : public LevelTest
{
protected:
    // Listens from construction on, so what a Load traces is recorded too. Both branches rely on
    // the order and types of the fields: the first field of EventReachability must be a 64-bit
    // integer, and the first and last fields of Timeline must be strings. A different type makes
    // std::get throw instead of recording a wrong line.
    DeviceLevelTest()
    {
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            if (e.event == "EventReachability")
                trace.push_back(e.event + " " + std::to_string(std::get<std::int64_t>(e.fields.at(0).second)));
            else if (e.event == "Timeline")
                trace.push_back(e.event + " " + std::get<std::string>(e.fields.at(0).second) + " " +
                                std::get<std::string>(e.fields.back().second));
        });
    }

    // Holds lines such as "EventReachability 1" or "Timeline setReachability mobile", in the order
    // the events arrived; other events are left out.
    std::vector<std::string> trace;
};

TEST_F(DeviceLevelTest, WithoutTheSectionTheHeadlessDefaultsStand)
{
    ASSERT_TRUE(Load(LevelWith(""))) << error;
    const DeviceInfo& info = runtime.Service<DeviceInfo>();
    EXPECT_EQ(info.Model(), DeviceInfo::DEFAULT_MODEL);
    EXPECT_EQ(info.OperatingSystem(), DeviceInfo::DEFAULT_OPERATING_SYSTEM);
    EXPECT_EQ(info.GraphicsDeviceName(), DeviceInfo::DEFAULT_GRAPHICS_DEVICE);
    EXPECT_EQ(info.GraphicsDeviceType(), DeviceInfo::DEFAULT_GRAPHICS_API);
    EXPECT_EQ(runtime.Service<Reachability>().Get(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // A level without the section must not report a reachability change, even though the service
    // has a value.
    EXPECT_TRUE(trace.empty());
}

TEST_F(DeviceLevelTest, TheSectionReachesTheServicesWhenTheLevelLoads)
{
    ASSERT_TRUE(Load(LevelWith(R"("device": {"model": "Pixel 7", "operatingSystem": "Android OS 14 / API-34",
        "graphicsDevice": "Mali-G710", "graphicsApi": "Vulkan", "reachability": "mobile", "qualityLevels": ["Low", "Mid", "High"]},)")))
        << error;
    const DeviceInfo& info = runtime.Service<DeviceInfo>();
    EXPECT_EQ(info.Model(), "Pixel 7");
    EXPECT_EQ(info.OperatingSystem(), "Android OS 14 / API-34");
    EXPECT_EQ(info.GraphicsDeviceName(), "Mali-G710");
    EXPECT_EQ(info.GraphicsDeviceType(), "Vulkan");
    EXPECT_EQ(runtime.Service<Reachability>().Get(), NetworkReachability::ReachableViaCarrierDataNetwork);
    const DisplaySettings& display = runtime.Service<DisplaySettings>();
    EXPECT_EQ(display.QualityNames(), (std::vector<std::string>{"Low", "Mid", "High"}));
    // No level is chosen in the section, so the last name applies: index 2 of the three.
    EXPECT_EQ(display.QualityName(), "High");
}

TEST_F(DeviceLevelTest, TheTimelineChangesReachabilityAndEachChangeIsTraced)
{
    // The section starts from "none" so that the first timeline entry is a real change. Loading it
    // already traces one event, the "EventReachability 0" at the head of the expected list.
    ASSERT_TRUE(Load(LevelWith(R"("device": {"reachability": "none"},)",
                               R"({"t": 1, "do": "setReachability", "reachability": "mobile"},
                                  {"t": 2, "do": "setReachability", "reachability": "mobile"},
                                  {"t": 3, "do": "setReachability", "reachability": "wifi"})")))
        << error;
    EXPECT_EQ(runtime.Service<Reachability>().Get(), NetworkReachability::NotReachable);
    // 1.5 seconds pass the entry at 1 but not the one at 2. The next call adds 2.0 seconds to
    // that, reaching 3.5, so the entries at 2 and 3 both run before the second check.
    runtime.Simulate(1.5, FRAME);
    EXPECT_EQ(runtime.Service<Reachability>().Get(), NetworkReachability::ReachableViaCarrierDataNetwork);
    runtime.Simulate(2.0, FRAME);
    EXPECT_EQ(runtime.Service<Reachability>().Get(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // A second "mobile" is no change, so only its timeline entry shows.
    EXPECT_EQ(trace, (std::vector<std::string>{"EventReachability 0", "Timeline setReachability mobile", "EventReachability 1",
                                               "Timeline setReachability mobile", "Timeline setReachability wifi",
                                               "EventReachability 2"}));
}

// Each case holds a single mistake, so the whole message can be compared. The place is written as
// a path of keys and zero-based array indexes: the null in ["Low", null] is found at
// /device/qualityLevels/1.
TEST_F(DeviceLevelTest, MistakesNameTheKeyAndThePlaceAndLeaveNothingBehind)
{
    struct Case
    {
        // Labels the case in a failure message and plays no part in the check.
        const char* what;
        std::string top;
        std::string timeline;
        std::string message;
    };
    const std::string at = "level.json: ";
    // The two unknown reachability names get different help: "wlan" is answered with the list of
    // known names, while "Wifi", which differs from a known one only in case, is answered with a
    // suggestion.
    const std::vector<Case> cases = {
        {"not an object", R"("device": "Pixel 7",)", "", at + "/device: expected an object of the device's facts, {\"model\": \"Pixel 7\"}, found a string"},
        {"unknown key", R"("device": {"modle": "Pixel 7"},)", "", at + "/device/modle: unknown key \"modle\" (known keys: model, operatingSystem, graphicsDevice, graphicsApi, "
                                                                    "reachability, qualityLevels)"},
        {"model not a text", R"("device": {"model": 7},)", "",
         at + "/device/model: expected the device's model, a text such as \"Pixel 7\", found a number"},
        {"empty graphics API", R"("device": {"graphicsApi": ""},)", "",
         at + "/device/graphicsApi: expected the graphics API's name, a text such as \"Vulkan\", found an empty text"},
        {"unknown reachability", R"("device": {"reachability": "wlan"},)", "",
         at + "/device/reachability: unknown reachability \"wlan\" (known: wifi, mobile, none)"},
        {"reachability not a name", R"("device": {"reachability": 2},)", "",
         at + "/device/reachability: expected \"wifi\", \"mobile\" or \"none\", found a number"},
        {"no quality levels", R"("device": {"qualityLevels": []},)", "",
         at + "/device/qualityLevels: expected an array of one or more quality level names, [\"Low\", \"High\"], found an empty array"},
        {"quality level not a name", R"("device": {"qualityLevels": ["Low", null]},)", "",
         at + "/device/qualityLevels/1: expected a quality level's name, found null"},
        {"action without reachability", "", R"({"t": 1, "do": "setReachability"})", at + "/timeline/0: missing \"reachability\""},
        {"action of an unknown reachability", "", R"({"t": 1, "do": "setReachability", "reachability": "Wifi"})",
         at + "/timeline/0/reachability: unknown reachability \"Wifi\", did you mean \"wifi\"?"},
    };
    // All cases share one fixture, so anything a failed load left behind would still be there when
    // the next case starts.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(LevelWith(c.top, c.timeline)));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(Find("Crate"), nullptr) << "nothing of a bad level stays";
        // Find is asked here because it can answer null for a service that is absent, whereas
        // Service returns a reference.
        EXPECT_EQ(runtime.GetServices().Find<DeviceInfo>(), nullptr);
        EXPECT_EQ(runtime.GetServices().Find<Reachability>(), nullptr);
    }
}

} // namespace
} // namespace vigil::test
