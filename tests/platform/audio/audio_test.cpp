#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vigil
{
namespace
{

struct Audio : testing::Test
{
    Runtime runtime{1};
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
    runtime.Simulate(0.5, 0.1);
    EXPECT_TRUE(shot.IsPlaying());
    EXPECT_NEAR(shot.GetPlaybackTime(), 0.5f, 1e-4f);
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
    radio.Play();
    EXPECT_FALSE(radio.IsPlaying());
    radio.SetEnabled(true);
    radio.Stop();
    EXPECT_FALSE(radio.IsPlaying());

    radio.SetVolume(1.7f);
    EXPECT_FLOAT_EQ(radio.GetVolume(), 1.0f);
    radio.SetVolume(-0.2f);
    EXPECT_FLOAT_EQ(radio.GetVolume(), 0.0f);
    radio.SetVolume(0.4f);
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
    first.SetActive(false);
    EXPECT_EQ(AudioListener::Find(runtime.GetScene()), &b);
}

} // namespace
} // namespace vigil
