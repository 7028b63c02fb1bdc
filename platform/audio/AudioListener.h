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
};

} // namespace vigil
