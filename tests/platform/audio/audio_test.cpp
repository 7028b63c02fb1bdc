/*
 * Drives audio sources, the listener and the shared volumes through one runtime per test, and
 * reads back playing state, playback time and volume. Sources are configured as they are created,
 * then simulated time moves their clips forward. The listener volume and music mute belong to the
 * runtime rather than to a listener object, so they can be set in a scene that has no listener.
 * Changes to those two are also watched through trace events.
 */
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioVolumes.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

struct Audio : testing::Test
{
    Runtime runtime{1};
    // The setup callback has to run before the component awakes, since awake looks at the clip and
    // at m_PlayOnAwake. Fields set on the returned reference would come too late to start a sound
    // or hold it back.
    AudioSource& Source(const char* name, std::function<void(AudioSource&)> setup)
    {
        return runtime.GetScene().CreateObject(name).AddConfiguredComponent<AudioSource>(setup);
    }
};

TEST_F(Audio, AClipPlaysForItsLengthOfRealTimeUnlessItLoops)
{
    AudioClips& clips = runtime.Service<AudioClips>();
    AudioSource& shot = Source("Shot", [&clips](AudioSource& a) {
        a.m_Clip = clips.Add({"shot", 1.0f});
        a.m_PlayOnAwake = false;
    });
    AudioSource& hum = Source("Hum", [&clips](AudioSource& a) {
        a.m_Clip = clips.Add({"hum", 1.0f});
        a.m_Loop = true;
    });
    EXPECT_FALSE(shot.IsPlaying());
    EXPECT_TRUE(hum.IsPlaying()); // plays on awake
    shot.Play();
    runtime.GetTime().SetTimeScale(0.0); // a paused game does not stop sounds
    // Five steps of 0.1 s must reach 0.5 s of playback although the time scale is 0, so sources
    // advance by unscaled time.
    runtime.Simulate(0.5, 0.1);
    EXPECT_TRUE(shot.IsPlaying());
    EXPECT_NEAR(shot.GetPlaybackTime(), 0.5f, 1e-4f);
    // Both clips are now 1.1 s past their start with a length of 1 s. The one-shot has ended and
    // gone back to time 0, while the loop carries the excess over: 1.1 - 1.0 = 0.1.
    runtime.Simulate(0.6, 0.1);
    EXPECT_FALSE(shot.IsPlaying());
    EXPECT_FLOAT_EQ(shot.GetPlaybackTime(), 0.0f);
    EXPECT_TRUE(hum.IsPlaying());
    EXPECT_NEAR(hum.GetPlaybackTime(), 0.1f, 1e-4f); // wrapped round once
}

TEST_F(Audio, NothingPlaysWithoutAClipOrWhileDisabledAndVolumeStaysInRange)
{
    AudioSource& silent = Source("Silent", [](AudioSource&) {});
    EXPECT_FALSE(silent.IsPlaying());
    AudioSource& radio = Source("Radio", [](AudioSource& a) { a.m_Clip = "news"; });
    EXPECT_TRUE(radio.IsPlaying()); // not declared, so of unknown length: until stopped
    radio.SetEnabled(false);
    EXPECT_FALSE(radio.IsPlaying());
    // Play on a disabled source must do nothing, not even when a clip is set.
    radio.Play();
    EXPECT_FALSE(radio.IsPlaying());
    radio.SetEnabled(true);
    // Stop comes before the check, so this holds whether or not enabling the source started it
    // again.
    radio.Stop();
    EXPECT_FALSE(radio.IsPlaying());

    radio.SetVolume(1.7f);
    EXPECT_FLOAT_EQ(radio.GetVolume(), 1.0f);
    radio.SetVolume(-0.2f);
    EXPECT_FLOAT_EQ(radio.GetVolume(), 0.0f);
    radio.SetVolume(0.4f);
    // NaN compares false with both bounds, so a plain clamp could let it through; the setter has
    // to keep the last good value, 0.4.
    radio.SetVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(radio.GetVolume(), 0.4f);
}

TEST_F(Audio, TheListenerIsTheFirstActiveOne)
{
    EXPECT_EQ(AudioListener::Find(runtime.GetScene()), nullptr);
    SceneObject& first = runtime.GetScene().CreateObject("First");
    AudioListener& a = first.AddComponent<AudioListener>();
    AudioListener& b = runtime.GetScene().CreateObject("Second").AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::Find(runtime.GetScene()), &a);
    // Both listeners still exist, so the search must look at the active state and not just at
    // creation order.
    first.SetActive(false);
    EXPECT_EQ(AudioListener::Find(runtime.GetScene()), &b);
}

TEST_F(Audio, TheEffectiveVolumeFoldsInTheListenerMasterKindAndMute)
{
    struct Case
    {
        const char* what;
        bool music;
        float listener, master, musicVolume, effects;
        bool muted;
        float expected;
    };
    // The expected value is the source's own 0.8 times the listener, the master and the volume of
    // its kind. The second row gives 0.8 * 0.5 * 0.5 * 0.5 = 0.1, the third 0.8 * 0.5 * 1.0 * 0.25
    // = 0.1 with effects at 0, which shows that music ignores that volume.
    const Case cases[] = {
        {"all full", false, 1.0f, 1.0f, 1.0f, 1.0f, false, 0.8f},
        {"an effect follows the effects volume", false, 0.5f, 0.5f, 0.1f, 0.5f, false, 0.1f},
        {"music follows the music volume", true, 0.5f, 1.0f, 0.25f, 0.0f, false, 0.1f},
        {"muted music is silent", true, 1.0f, 1.0f, 1.0f, 1.0f, true, 0.0f},
        {"the mute leaves effects", false, 1.0f, 1.0f, 1.0f, 1.0f, true, 0.8f},
        {"a listener at 0 silences all", true, 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f},
    };
    // No clip is needed, because the effective volume is worked out from the settings whether or
    // not anything plays.
    AudioSource& source = Source("Radio", [](AudioSource& a) { a.m_Volume = 0.8f; });
    AudioVolumes& volumes = runtime.Service<AudioVolumes>();
    // Every input is set again for each row, so a mute or a zero from one row can't leak into the
    // next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        source.m_Music = c.music;
        AudioListener::SetVolume(runtime, c.listener);
        AudioListener::SetMusicMuted(runtime, c.muted);
        volumes.Master = c.master;
        volumes.Music = c.musicVolume;
        volumes.SoundEffects = c.effects;
        EXPECT_NEAR(source.GetEffectiveVolume(), c.expected, 1e-6f);
    }
}

TEST_F(Audio, TheListenerVolumeAndMusicMuteAreTracedWhenTheyChange)
{
    std::vector<std::string> traced;
    // The handler is added before the first setter call so that no event is missed. It reads the
    // first field as a double or a bool, and std::get throws if the event carries another type.
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
        if (e.event == "EventListenerVolume") traced.push_back("volume " + std::to_string(std::get<double>(e.fields[0].second)));
        if (e.event == "EventMusicMute") traced.push_back(std::string("muted ") + (std::get<bool>(e.fields[0].second) ? "yes" : "no"));
    });
    AudioListener::SetVolume(runtime, 1.0f); // as it was
    AudioListener::SetVolume(runtime, 2.0f); // clamped to 1: no change
    AudioListener::SetVolume(runtime, std::nanf(""));
    AudioListener::SetVolume(runtime, 0.5f);
    AudioListener::SetMusicMuted(runtime, false);
    AudioListener::SetMusicMuted(runtime, true);
    AudioListener::SetMusicMuted(runtime, true);
    // Of the seven calls only two change a stored value, and std::to_string prints 0.5 with six
    // decimals.
    EXPECT_EQ(traced, (std::vector<std::string>{"volume 0.500000", "muted yes"}));
    EXPECT_FLOAT_EQ(AudioListener::GetVolume(runtime), 0.5f);
    EXPECT_TRUE(AudioListener::IsMusicMuted(runtime));
}

} // namespace
} // namespace vigil
