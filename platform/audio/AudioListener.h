#pragma once
// Where the player's ears are; usually on the main camera. Sounds that fade with distance measure it
// from the first active listener of the scene.
#include "platform/scene/Component.h"

namespace vigil
{

class AudioListener : public Component
{
public:
    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override { (void)v; }

    // The first active and enabled listener of the scene, or null.
    static AudioListener* Find(const Scene& scene);

    // The volume of everything heard, 0 to 1 (AudioVolumes::Listener); every source's effective
    // volume is multiplied by it. Clamped; NaN is ignored. A change traces EventListenerVolume.
    static void SetVolume(Runtime& runtime, float volume);
    static float GetVolume(Runtime& runtime);
    // Silences the music sources (AudioVolumes::MusicMuted). A change traces EventMusicMute.
    static void SetMusicMuted(Runtime& runtime, bool muted);
    static bool IsMusicMuted(Runtime& runtime);
};

} // namespace vigil
