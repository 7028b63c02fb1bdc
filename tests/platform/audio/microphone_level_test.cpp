/*
 * Loads small JSON levels and checks what they make of the microphone, both from the level's own
 * section and from timeline steps. Bad levels must be refused with a message that gives the file
 * name, the path of the key and the reason. A good level is followed to the end: the loader sets
 * up the Microphone service, a recording is started, simulated time fills it, and the samples are
 * compared with the input described.
 */
#include "platform/audio/capture/Microphone.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>

namespace vigil
{
namespace
{

struct MicrophoneLevel : testing::Test
{
    // The registry must be filled before any Load, which hands it to the loader.
    MicrophoneLevel() { RegisterPlatformTypes(registry); }
    bool Load(const std::string& text)
    {
        // One fixture loads many texts in a row, so the old message is dropped first; otherwise a
        // load that failed without a message would appear to report the previous one.
        error.clear();
        return LoadLevelText(runtime, text, "mic.json", registry, &error);
    }
    Runtime runtime{2};
    TypeRegistry registry;
    std::string error;
};

// Puts the segment under test second, after a silence at t 0, which is why the expected paths say
// segments/1. The silence is valid, so any error comes from the segment passed in.
std::string WithSegment(const std::string& segment)
{
    return R"({"objects": [], "microphone": {"segments": [{"t": 0, "kind": "silence"}, )" + segment + "]}}";
}

TEST_F(MicrophoneLevel, MistakesNameTheirKeyAndPlace)
{
    struct Case
    {
        // Owns its text because WithSegment returns a temporary; a plain pointer would dangle once
        // the table is built.
        std::string text;
        const char* message;
    };
    // An unknown word close to a known one gets a suggestion, as Tone does for tone, while hum is
    // too far from all of them and gets the list instead. The last two rows show that a timeline
    // step goes through the same amplitude check but lists its own keys, t and do included.
    const Case cases[] = {
        {WithSegment(R"({"t": 1, "kind": "hum"})"),
         "mic.json: /microphone/segments/1/kind: unknown microphone input \"hum\" (known: silence, tone, noise)"},
        {WithSegment(R"({"t": 1, "kind": "Tone"})"),
         "mic.json: /microphone/segments/1/kind: unknown microphone input \"Tone\", did you mean \"tone\"?"},
        {WithSegment(R"({"t": 1, "kind": "noise", "amplitude": 1.5})"),
         "mic.json: /microphone/segments/1/amplitude: expected an amplitude from 0 to 1, found 1.5"},
        {WithSegment(R"({"t": 1, "kind": "tone", "amplitude": -0.1})"),
         "mic.json: /microphone/segments/1/amplitude: expected an amplitude from 0 to 1, found -0.1"},
        {WithSegment(R"({"t": 1, "kind": "tone", "frequency": -440})"),
         "mic.json: /microphone/segments/1/frequency: expected a frequency in Hz, 0 or more, found -440"},
        {WithSegment(R"({"t": 1, "kind": "noise", "frequency": 440})"),
         "mic.json: /microphone/segments/1/frequency: only a tone has a frequency, not noise"},
        {WithSegment(R"({"t": 1, "kind": "silence", "amplitude": 0.2})"),
         "mic.json: /microphone/segments/1/amplitude: silence has no amplitude"},
        {WithSegment(R"({"t": 1, "kind": "tone", "volume": 0.2})"),
         "mic.json: /microphone/segments/1/volume: unknown key \"volume\" (known keys: t, kind, frequency, amplitude)"},
        {WithSegment(R"({"kind": "tone"})"), "mic.json: /microphone/segments/1: missing \"t\" (seconds of unscaled time)"},
        {WithSegment(R"({"t": -1, "kind": "tone"})"),
         "mic.json: /microphone/segments/1/t: a time is seconds since play began, 0 or more; found -1"},
        {R"({"objects": [], "microphone": {"segments": [{"t": 2, "kind": "silence"}, {"t": 1, "kind": "noise"}]}})",
         "mic.json: /microphone/segments/1/t: segments go in time order; 1 comes before the one above (2)"},
        {R"({"objects": [], "microphone": {"device": ["Mic"]}})",
         "mic.json: /microphone/device: unknown key \"device\", did you mean \"devices\"?"},
        {R"({"objects": [], "microphone": {"devices": "Mic"}})",
         "mic.json: /microphone/devices: expected an array of device names, [\"Headset Mic\"], found a string"},
        {R"({"objects": [], "microphone": {"devices": ["Mic", "Mic"]}})",
         "mic.json: /microphone/devices/1: the device \"Mic\" is named twice"},
        {R"({"objects": [], "timeline": [{"t": 1, "do": "microphone", "kind": "tone", "amplitude": 3}]})",
         "mic.json: /timeline/0/amplitude: expected an amplitude from 0 to 1, found 3"},
        {R"({"objects": [], "timeline": [{"t": 1, "do": "microphone", "kind": "tone", "level": 3}]})",
         "mic.json: /timeline/0/level: unknown key of microphone \"level\" (known keys: t, do, kind, frequency, amplitude)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(Load(c.text));
        // Only as many characters as the expected message has are compared, so the loader may add
        // more after it. The full error is printed on a mismatch.
        EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << error;
        // All rows share one runtime, so a service left behind by one bad level would fail the
        // rows after it as well.
        EXPECT_EQ(runtime.GetServices().Find<Microphone>(), nullptr); // a failed load configures nothing
    }
}

TEST_F(MicrophoneLevel, TheSectionAndTheTimelineSayWhatTheMicrophoneHears)
{
    ASSERT_TRUE(Load(R"({"objects": [],
        "microphone": {"devices": ["Headset Mic"], "segments": [{"t": 0, "kind": "tone", "frequency": 50, "amplitude": 0.3}]},
        "timeline": [{"t": 0.5, "do": "microphone", "kind": "silence"}]})"))
        << error;
    Microphone& mic = runtime.Service<Microphone>();
    EXPECT_EQ(mic.Devices(), (std::vector<std::string>{"Headset Mic"}));
    // Asks for one second at 1000 samples per second. Recording starts before any time has passed,
    // so sample i is the sound at i milliseconds and the timeline's silence at 0.5 s begins at
    // sample 500.
    const auto clip = mic.Start("", false, 1, 1000);
    // Stops the test here on failure, since clip is dereferenced below.
    ASSERT_TRUE(clip);
    runtime.Simulate(1.0, 0.05);
    std::vector<float> all(1000);
    clip->GetData(all, 0);
    float before = 0.0f, after = 0.0f;
    // Keeps the loudest sample of each half; the conditional on the left picks which variable is
    // assigned. At 50 Hz a period is 20 samples, so a sine starting from zero has its crest
    // exactly on sample 5, and the first peak can be held to 0.3 within 1e-6.
    for (std::size_t i = 0; i < all.size(); ++i)
        (i < 500 ? before : after) = std::max(i < 500 ? before : after, std::abs(all[i]));
    EXPECT_NEAR(before, 0.3f, 1e-6f);
    // Compared exactly, as silence must write true zeros and no tone may run past the switch.
    EXPECT_EQ(after, 0.0f);
}

} // namespace
} // namespace vigil
