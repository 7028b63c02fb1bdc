/*
 * Takes captured sound to gameplay by two separate paths. The event's start opens the device, a
 * routine waits for the first sample, and a helper component then measures the playing source at
 * each update and runs the trigger on a rise. The condition opens the device at a check and reads
 * raw samples from the recorded clip, not from what the source plays. Both paths keep the name of
 * the device they opened, since the recording position is asked for by name.
 */
#include "game/services/MicrophoneNodes.h"

#include "platform/app/Log.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/capture/Microphone.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace vigil::game
{

void MicrophoneNoiseHelper::Initialize(AudioSource* source, float thresholdDb, ScriptTrigger* trigger)
{
    audioSource = source;
    detectionThresholdDb = thresholdDb;
    triggerInstance = trigger;
}

void MicrophoneNoiseHelper::OnUpdate()
{
    AudioSource* source = audioSource.Get();
    if (source == nullptr || !source->IsPlaying())
        return;
    source->GetSpectrumData(spectrumData, 0, FftWindow::Rectangular);
    double sum = 0.0;
    for (const float bin : spectrumData)
        sum += static_cast<double>(bin) * bin;
    // In single precision, as the threshold is kept: a level read back from LastDecibels compares
    // equal to the next measurement of the same sound.
    const float level = std::sqrt(static_cast<float>(sum / static_cast<double>(SPECTRUM_BINS)));
    // Written as a negation so that a NaN level leaves here too; log10 is then reached only with a
    // positive number.
    if (!(level > 0.0f))
        return; // silence neither fires nor re-arms
    const float decibels = 20.0f * std::log10(level);
    m_LastDecibels = decibels;
    Log& log = GetRuntime().GetLog();
    const auto trace = [this, decibels](bool above) {
        if (Trace* t = Tracing(GetRuntime()))
            t->Record(&GetObject(), TraceEvents::MicrophoneLevel,
                      {{TraceEvents::MicrophoneLevel.decibels, static_cast<double>(decibels)},
                       {TraceEvents::MicrophoneLevel.threshold, static_cast<double>(detectionThresholdDb)},
                       {TraceEvents::MicrophoneLevel.above, above}});
    };
    // isTriggered lets one loud stretch fire once. With a threshold of -50, a reading of -40
    // fires, -45 does nothing, -50 re-arms because equality does not count as above, and -49 fires
    // again.
    if (decibels > detectionThresholdDb && !isTriggered)
    {
        isTriggered = true;
        trace(true);
        log.Info("Ses eşiği aşıldı. Tetikleyici çalıştırılıyor...");
        if (ScriptTrigger* trigger = triggerInstance.Get())
        {
            trigger->Execute(&trigger->GetObject());
            log.Info("Trigger altındaki action başarıyla çalıştırıldı.");
        }
    }
    else if (decibels <= detectionThresholdDb && isTriggered)
    {
        isTriggered = false;
        trace(false);
        log.Info("Ses seviyesi normale döndü. Tetikleyici sıfırlandı.");
    }
}

void Microphone_Noise_Control::OnStart(ScriptTrigger& trigger)
{
    Runtime& runtime = trigger.GetRuntime();
    Log& log = runtime.GetLog();
    triggerInstance = &trigger;
    Microphone& microphone = runtime.Service<Microphone>();
    // Only this node's own earlier use is let go: a condition listening on the same device keeps its
    // recording.
    if (!m_Device.empty())
        microphone.End(std::exchange(m_Device, std::string()));

    // The assigned source comes first, then one already on the trigger's object, then a newly
    // added one; userAudioSource itself is not changed.
    AudioSource* source = userAudioSource.Get();
    if (source == nullptr)
        source = trigger.GetObject().GetComponent<AudioSource>();
    if (source == nullptr)
        source = &trigger.GetObject().AddComponent<AudioSource>();
    audioSource = source;

    const std::vector<std::string> devices = microphone.Devices();
    if (devices.empty() || devices.front().empty())
    {
        log.Error("No microphone devices found. Please connect a microphone.");
        return;
    }
    std::shared_ptr<AudioClip> clip = microphone.Start(devices.front(), true, 1, SAMPLE_RATE);
    if (!clip)
    {
        log.Error("Failed to start microphone input. Audio clip is null.");
        return;
    }
    // Set only after a successful start, and emptied when the earlier use ended above, so a failed
    // start leaves nothing for the next one to let go of.
    m_Device = devices.front();
    source->SetClip(std::move(clip));
    source->SetLoop(true);
    runtime.GetRoutines().Start(PlayWhenRecording(Ref<ScriptTrigger>(&trigger), Ref<AudioSource>(source), m_Device),
                                &trigger.GetObject());
}

Task Microphone_Noise_Control::PlayWhenRecording(Ref<ScriptTrigger> trigger, Ref<AudioSource> source, std::string device)
{
    Runtime& runtime = trigger->GetRuntime();
    // The first sample is waited for on later frames, for a while: a device that never delivers
    // must not hold the trigger forever.
    const double giveUpAt = runtime.GetTime().GetUnscaledTime() + FIRST_SAMPLE_TIMEOUT;
    // The position is tested before the clock, so a sample seen on the deadline frame still
    // counts. Begun at 10.0 s, the wait gives up on the first frame at 12.0 s or later.
    while (runtime.Service<Microphone>().GetPosition(device) < 1)
    {
        if (runtime.GetTime().GetUnscaledTime() >= giveUpAt)
        {
            runtime.GetLog().Error("Microphone_Noise_Control: no sound arrived from \"" + device + "\" within " +
                                   std::to_string(static_cast<int>(FIRST_SAMPLE_TIMEOUT)) + " s; the noise trigger is off");
            co_return;
        }
        co_await NextFrame{};
    }
    // Either object may have gone during the waiting frames, so both are looked up again before
    // use.
    if (source.Get() == nullptr || trigger.Get() == nullptr)
        co_return;
    source->Play();
    SceneObject& helperObject = runtime.GetScene().CreateObject("MicrophoneNoiseHelper");
    // The threshold is copied into the helper here, so a later change to this node's field does
    // not reach it.
    helperObject.AddComponent<MicrophoneNoiseHelper>().Initialize(source.Get(), detectionThresholdDb, trigger.Get());
}

// Needs a runtime in args, which Check has made sure of. A false return leaves micInitialized
// false, so the next check tries again.
bool ConditionMicrophoneTrigger::Open(const ScriptArgs& args) const
{
    Runtime& runtime = *args.GetRuntime();
    Log& log = runtime.GetLog();
    Microphone& microphone = runtime.Service<Microphone>();
    const std::vector<std::string> devices = microphone.Devices();
    if (devices.empty())
    {
        log.Warning("Hiçbir mikrofon bulunamadı!");
        return false;
    }
    SceneObject* self = args.Self.Get();
    if (self == nullptr)
        return false;
    microphoneDevice = devices.front();
    AudioSource* source = self->GetComponent<AudioSource>();
    if (source == nullptr)
        source = &self->AddComponent<AudioSource>();
    audioSource = source;
    std::shared_ptr<AudioClip> clip = microphone.Start(microphoneDevice, true, 1, AudioSettings::OutputSampleRate());
    if (!clip)
    {
        log.Error("Mikrofon başlatılamadı. Lütfen başka bir uygulama tarafından kullanılmadığından emin olun.");
        return false;
    }
    // Kept before clip is moved away below; PeakLevel reads its samples from micClip.
    micClip = clip;
    source->SetClip(std::move(clip));
    source->SetLoop(true);
    if (microphone.GetPosition(microphoneDevice) <= 0)
        log.Warning("Mikrofon henüz hazır değil, kısa bir süre sonra yeniden dene.");
    else
        source->Play();
    micInitialized = true;
    return true;
}

float ConditionMicrophoneTrigger::PeakLevel(Runtime& runtime) const
{
    // A window of nothing reads as silence.
    if (sampleWindow <= 0)
        return 0.0f;
    // With 128 samples and a position of 1000 the window is 872 to 999; at position 100 the start
    // is -28 and the level counts as 0.
    const int start = runtime.Service<Microphone>().GetPosition(microphoneDevice) - sampleWindow;
    if (start < 0)
        return 0.0f; // just after the looping buffer wrapped
    m_Window.resize(static_cast<std::size_t>(sampleWindow));
    if (!micClip->GetData(std::span<float>(m_Window), start))
    {
        runtime.GetLog().Error("Ses verisi alınırken bir hata oluştu: the recording holds no samples at " +
                               std::to_string(start));
        return 0.0f;
    }
    float peak = 0.0f;
    // Absolute values let a negative swing count: samples of 0.02 and -0.08 give a peak of 0.08.
    for (const float sample : m_Window)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

bool ConditionMicrophoneTrigger::Check(const ScriptArgs& args) const
{
    Runtime* runtime = args.GetRuntime();
    if (!microphoneEnabled || runtime == nullptr)
        return false;
    // Comes after the test of microphoneEnabled, so a disabled node never opens the device.
    if (!micInitialized && !Open(args))
        return false;
    if (audioSource.Get() == nullptr || !micClip)
        return false;
    // Strictly greater: a peak equal to the threshold does not pass.
    return PeakLevel(*runtime) > detectionThreshold;
}

} // namespace vigil::game
