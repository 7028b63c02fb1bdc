/*
 * Finds the scene's listener and changes the listener volume and music mute. Both values live in
 * the runtime's AudioVolumes service, not in a component, so they work without a listener in the
 * scene. Each setter stores the new value first and then traces it; an unchanged value does
 * neither.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioVolumes.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

AudioListener* AudioListener::Find(const Scene& scene) { return scene.FindComponent<AudioListener>(); }

void AudioListener::SetVolume(Runtime& runtime, float volume)
{
    // std::clamp would let NaN through, and since NaN equals nothing, the comparison below would
    // count every such call as a change.
    if (std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    float& current = runtime.Service<AudioVolumes>().Listener;
    // Compared after clamping: with 1 stored, a request for 1.5 is no change.
    if (volume == current)
        return;
    current = volume;
    if (Trace* t = Tracing(runtime))
        t->Record(nullptr, TraceEvents::ListenerVolume,
                  {{TraceEvents::ListenerVolume.volume, static_cast<double>(volume)}});
}

float AudioListener::GetVolume(Runtime& runtime) { return runtime.Service<AudioVolumes>().Listener; }

void AudioListener::SetMusicMuted(Runtime& runtime, bool muted)
{
    bool& current = runtime.Service<AudioVolumes>().MusicMuted;
    if (muted == current)
        return;
    current = muted;
    if (Trace* t = Tracing(runtime))
        t->Record(nullptr, TraceEvents::MusicMute, {{TraceEvents::MusicMute.muted, muted}});
}

bool AudioListener::IsMusicMuted(Runtime& runtime) { return runtime.Service<AudioVolumes>().MusicMuted; }

} // namespace vigil
