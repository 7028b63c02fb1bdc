/*
 * Plays scripted sound to the noise trigger, its helper and the microphone condition, and judges
 * them by run counts, log lines and scene objects. A test usually scripts the device with Hears,
 * adds a trigger or condition, then lets time pass in frames of a sixtieth of a second. The
 * trigger and the condition reach the device through the runtime's one Microphone service, which
 * counts its users. The helper test skips that service and measures a looping clip instead.
 */
#include "../GameFixture.h"

#include "game/services/MicrophoneNodes.h"
#include "platform/app/Log.h"
#include "platform/audio/capture/CaptureBackend.h"
#include "platform/audio/capture/Microphone.h"
#include "platform/audio/capture/TimelineCapture.h"

#include <memory>
#include <string>
#include <vector>

namespace vigil::game
{
namespace
{

using Kind = MicrophoneSegment::Kind;

// A device that opens but never delivers a sample.
class SilentDevice final : public CaptureBackend
{
public:
    class Mute final : public Stream
    {
    public:
        // Leaves the vector as it came, so the reader gets no samples however much time passes.
        void Read(double, std::vector<float>&) override {}
    };
    std::string Name() const override { return "mute"; }
    std::vector<std::string> Devices() const override { return {"Dead Mic"}; }
    // Succeeds for whatever name it is given and writes no error text, so a failure seen by the
    // trigger can only come from the missing samples.
    std::unique_ptr<Stream> Open(const std::string&, int, double, std::string&) override { return std::make_unique<Mute>(); }
};

struct Mic : testing_support::GameWorld
{
    RecordingLogSink log;
    void SetUp() override { runtime.GetLog().SetSink(&log); }
    // The sink is a member of this fixture and is destroyed before the base's runtime, so it has
    // to be taken off first.
    void TearDown() override { runtime.GetLog().SetSink(nullptr); }

    // A segment lasts from its start time, in seconds, until the next one begins. An empty device
    // list stands for a machine with no microphone.
    void Hears(std::vector<MicrophoneSegment> segments, std::vector<std::string> devices = {MicrophoneScript::DEFAULT_DEVICE})
    {
        MicrophoneScript script;
        script.devices = std::move(devices);
        script.segments = std::move(segments);
        runtime.Service<Microphone>().Configure(std::move(script));
    }
    // The counter is kept by address, so the caller's variable must stay alive while frames still
    // run.
    ScriptTrigger& NoiseTrigger(int& runs, float thresholdDb = -50.0f)
    {
        SceneObject& object = runtime.GetScene().CreateObject("Ears");
        auto& trigger = object.AddComponent<ScriptTrigger>();
        auto event = std::make_unique<Microphone_Noise_Control>();
        event->detectionThresholdDb = thresholdDb;
        trigger.m_TriggerEvent.Reset(std::move(event));
        trigger.m_Instructions.Add(std::make_unique<testing_support::CountRuns>(&runs));
        return trigger;
    }
    void Seconds(double seconds)
    {
        // Adding 0.5 before the cast rounds to the nearest frame, so a product just under a whole
        // number loses none: 0.1 s is 6 frames and 0.75 s is 45.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i)
            runtime.Advance(1.0 / 60.0);
    }
};

TEST_F(Mic, TheNoiseTriggerFiresOnEachRiseAndSilenceChangesNothing)
{
    Hears({{0.0, Kind::Silence, 440, 0.0},
           {1.0, Kind::Tone, 440, 0.3},     // loud: fires
           {2.0, Kind::Silence, 440, 0.0},  // level 0: stays fired
           {3.0, Kind::Tone, 440, 0.0001},  // quiet but not silent: re-arms
           {4.0, Kind::Tone, 440, 0.3}});   // fires again
    int runs = 0;
    NoiseTrigger(runs);
    // Half a second first, then whole seconds: the checks fall at 0.5, 1.5, 2.5, 3.5 and 4.5 s, in
    // the middle of the segments and away from their edges.
    Seconds(0.5);
    ASSERT_NE(runtime.GetScene().Find("MicrophoneNoiseHelper"), nullptr);
    EXPECT_EQ(runs, 0);
    Seconds(1.0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.Contains("Ses eşiği aşıldı. Tetikleyici çalıştırılıyor..."));
    Seconds(1.0);
    // A level of exactly 0 is not taken as a drop below the threshold; the reset line may only
    // come with the faint tone at 3 s.
    EXPECT_FALSE(log.Contains("Ses seviyesi normale döndü. Tetikleyici sıfırlandı."));
    Seconds(1.0);
    EXPECT_TRUE(log.Contains("Ses seviyesi normale döndü. Tetikleyici sıfırlandı."));
    // Re-arming by itself runs no instructions.
    EXPECT_EQ(runs, 1);
    Seconds(1.0);
    EXPECT_EQ(runs, 2);
}

TEST_F(Mic, ALevelExactlyAtTheThresholdReArmsWithoutFiring)
{
    // A steady sound (the same samples in every window) measures the same level every frame.
    std::shared_ptr<AudioClip> steady = AudioClip::Create("steady", 48000, 48000);
    // The clip is one full second of the same value, so a window that crosses the loop point reads
    // the same as one that does not.
    const std::vector<float> samples(48000, 0.1f);
    ASSERT_TRUE(steady->SetData(samples, 0));
    SceneObject& speaker = runtime.GetScene().CreateObject("Speaker");
    auto& source = speaker.AddComponent<AudioSource>();
    source.SetClip(steady);
    source.SetLoop(true);
    source.Play();
    int runs = 0;
    auto& trigger = speaker.AddComponent<ScriptTrigger>();
    trigger.m_Instructions.Add(std::make_unique<testing_support::CountRuns>(&runs));
    auto& helper = runtime.GetScene().CreateObject("Helper").AddComponent<MicrophoneNoiseHelper>();
    // The threshold starts far below the sound, so the first measurement fires. The count then
    // stays at 1 for the rest of the half second, because the level never drops.
    helper.Initialize(&source, -1000.0f, &trigger);
    Seconds(0.5);
    ASSERT_EQ(runs, 1);
    const float level = helper.LastDecibels();
    // The level becomes the next threshold, so it must be a real measurement above the starting
    // one.
    ASSERT_GT(level, -1000.0f);
    helper.detectionThresholdDb = level;
    Seconds(0.1);
    EXPECT_FALSE(helper.isTriggered); // at the threshold: re-armed
    Seconds(0.1);
    EXPECT_EQ(runs, 1); // and not fired
    // A hundredth of a decibel under the steady level is enough to count as a rise, and the helper
    // was re-armed above, so the same sound fires a second time.
    helper.detectionThresholdDb = level - 0.01f;
    Seconds(0.1);
    EXPECT_EQ(runs, 2);
}

TEST_F(Mic, WithoutADeviceOrASampleTheTriggerStaysOff)
{
    Hears({}, {});
    int runs = 0;
    NoiseTrigger(runs);
    Seconds(0.5);
    EXPECT_TRUE(log.Contains("No microphone devices found. Please connect a microphone."));
    EXPECT_EQ(runtime.GetScene().Find("MicrophoneNoiseHelper"), nullptr);

    log.Clear();
    // Replaces the scripted backend, so the second trigger finds a device and gets past the check
    // that stopped the first.
    runtime.Service<Microphone>().Install(std::make_unique<SilentDevice>());
    int more = 0;
    NoiseTrigger(more);
    Seconds(Microphone_Noise_Control::FIRST_SAMPLE_TIMEOUT + 0.5); // waits on later frames, then gives up
    // The wait runs half a second past the timeout and still gives one error, so giving up is
    // reported once and not on later frames.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("no sound arrived from \"Dead Mic\""));
    EXPECT_EQ(runtime.GetScene().Find("MicrophoneNoiseHelper"), nullptr);
}

TEST_F(Mic, TheConditionReadsThePeakOfTheLatestSamples)
{
    Hears({{0.0, Kind::Silence, 440, 0.0}, {1.0, Kind::Noise, 440, 0.5}});
    ConditionMicrophoneTrigger condition;
    EXPECT_FALSE(condition.Check(args)); // switched off: the device is not touched
    EXPECT_EQ(runtime.Service<Microphone>().UserCount(""), 0);

    condition.microphoneEnabled = true;
    EXPECT_FALSE(condition.Check(args)); // opened now; nothing recorded yet
    EXPECT_TRUE(condition.micInitialized);
    Seconds(0.5);
    EXPECT_FALSE(condition.Check(args)); // silence
    // This is 1.25 s after the device was opened, a quarter of a second into the noise.
    Seconds(0.75);
    EXPECT_TRUE(condition.Check(args)); // noise of 0.5 peaks above 0.05
    struct Case
    {
        int window;
        bool passes;
    };
    for (const Case c : {Case{0, false}, Case{-5, false}, Case{48000, false} /* more than was recorded since the wrap */, Case{64, true}})
    {
        condition.sampleWindow = c.window;
        EXPECT_EQ(condition.Check(args), c.passes) << c.window;
    }
}

TEST_F(Mic, TheConditionAndTheTriggerShareTheDevice)
{
    Hears({{0.0, Kind::Noise, 440, 0.5}});
    int runs = 0;
    ScriptTrigger& trigger = NoiseTrigger(runs);
    ConditionMicrophoneTrigger condition;
    condition.microphoneEnabled = true;
    Seconds(0.5);
    // The result does not matter here: the first check opens the device, which brings the user
    // count to 2.
    condition.Check(args);
    Microphone& microphone = runtime.Service<Microphone>();
    EXPECT_EQ(microphone.UserCount(""), 2);
    trigger.GetObject().SetActive(false); // the trigger starts again later: it lets go of its own use only
    trigger.GetObject().SetActive(true);
    Seconds(0.5);
    EXPECT_TRUE(microphone.IsRecording(""));
    EXPECT_TRUE(condition.Check(args));
}

// The failure is not remembered as already reported: two checks give two warnings, so a condition
// polled on successive frames would log on each of them.
TEST_F(Mic, NoDeviceForTheConditionIsAWarningOnEveryCheck)
{
    Hears({}, {});
    ConditionMicrophoneTrigger condition;
    condition.microphoneEnabled = true;
    EXPECT_FALSE(condition.Check(args));
    EXPECT_FALSE(condition.Check(args));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("Hiçbir mikrofon bulunamadı!"));
}

} // namespace
} // namespace vigil::game
