#include "platform/audio/AudioListener.h"

#include "platform/scene/Scene.h"

namespace vigil
{

AudioListener* AudioListener::Find(const Scene& scene) { return scene.FindComponent<AudioListener>(); }

} // namespace vigil
