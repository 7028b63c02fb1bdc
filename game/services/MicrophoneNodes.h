#pragma once
// The player's real microphone driving gameplay. Microphone_Noise_Control, the event of a trigger,
// opens the microphone when the trigger starts, plays the live input through an audio source and
// leaves a MicrophoneNoiseHelper that runs the trigger once each time the loudness of that audio
// rises above a threshold in decibels. ConditionMicrophoneTrigger opens the microphone on its first
// check and holds while the peak amplitude of the latest samples exceeds a linear threshold.
//
// Both may use the one capture device at once: opening it again shares the running recording, and
// neither stops the other's.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ScriptTrigger.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vigil::game
{

// Measures what its audio source plays each frame and runs the trigger on a rise above the threshold;
// it re-arms when the level is back at or below it. Silence (a level of 0) changes nothing.
class MicrophoneNoiseHelper final : public Component
{
public:
    static constexpr std::size_t SPECTRUM_BINS = 256;

    Ref<AudioSource> audioSource;
    float detectionThresholdDb = -50.0f;
    Ref<ScriptTrigger> triggerInstance;
    bool isTriggered = false;

    void Initialize(AudioSource* source, float thresholdDb, ScriptTrigger* trigger);
    void Describe(FieldVisitor& v) override
    {
        v("audioSource", audioSource);
        v("detectionThresholdDb", detectionThresholdDb);
        v("triggerInstance", triggerInstance);
        v("isTriggered", isTriggered);
    }
    // The last level measured, in decibels (-infinity for silence).
    float LastDecibels() const { return m_LastDecibels; }

protected:
    void OnUpdate() override;

private:
    std::array<float, SPECTRUM_BINS> spectrumData{};
    float m_LastDecibels = -std::numeric_limits<float>::infinity();
};

class Microphone_Noise_Control final : public Cloneable<Microphone_Noise_Control, EventNode>
{
public:
    // How long the start waits on later frames for the first recorded sample before it gives up.
    static constexpr double FIRST_SAMPLE_TIMEOUT = 2.0;
    static constexpr int SAMPLE_RATE = 44100;

    float detectionThresholdDb = -50.0f; // -80 to 0
    Ref<AudioSource> userAudioSource;
    Ref<AudioSource> audioSource;
    Ref<ScriptTrigger> triggerInstance;

    VIGIL_NODE_INFO("Microphone Noise Control", "Custom/Audio/Microphone Noise Control",
                    "Runs the trigger each time the microphone's loudness rises above a threshold in decibels.")
    void Describe(FieldVisitor& v) override
    {
        v("detectionThresholdDb", detectionThresholdDb);
        v("userAudioSource", userAudioSource);
    }
    void OnStart(ScriptTrigger& trigger) override;

private:
    Task PlayWhenRecording(Ref<ScriptTrigger> trigger, Ref<AudioSource> source, std::string device);

    std::string m_Device; // the device this node opened, so that a restart lets go of its own use only
};

class ConditionMicrophoneTrigger final : public Cloneable<ConditionMicrophoneTrigger, ConditionNode>
{
public:
    bool microphoneEnabled = false;
    float detectionThreshold = 0.05f;
    std::int32_t sampleWindow = 128;
    // What the first check opened.
    mutable std::string microphoneDevice;
    mutable std::shared_ptr<AudioClip> micClip;
    mutable Ref<AudioSource> audioSource;
    mutable bool micInitialized = false;

    VIGIL_NODE_INFO("Mikrofon Tetikleme Koşulu", "Custom/Audio",
                    "Mikrofon aktifse ve ses seviyesi belirli eşik değerini aşıyorsa true döner.")
    VIGIL_NODE_KEYWORDS("Sound", "Microphone", "Audio", "Voice")
    void Describe(FieldVisitor& v) override
    {
        v("microphoneEnabled", microphoneEnabled);
        v("detectionThreshold", detectionThreshold);
        v("sampleWindow", sampleWindow);
    }
    bool Check(const ScriptArgs& args) const override;

private:
    bool Open(const ScriptArgs& args) const;
    // The largest absolute sample of the latest window; 0 when there is none.
    float PeakLevel(Runtime& runtime) const;

    mutable std::vector<float> m_Window; // reused between checks
};

} // namespace vigil::game
