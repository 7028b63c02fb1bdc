#pragma once
// How the scene is drawn as a whole: the sky's material and the ambient intensity, one runtime
// service (runtime.Service<RenderSettings>()). This is the picture's ambient light, not what the
// senses count as light: perception keeps its own.
//
// Materials are named assets declared by the level ("materials": ["night-sky", ...]) and held by the
// Materials service; the headless renderer keeps no more of a material than its name.
#include "platform/runtime/NamedAssets.h"
#include "platform/scene/Event.h"

#include <string>

namespace vigil
{

class Runtime;

struct Material
{
    std::string name;
};

class Materials : public NamedAssets<Material>
{
};

class MaterialRef : public AssetRef<Material>
{
public:
    using AssetRef::AssetRef;
};

class RenderSettings
{
public:
    explicit RenderSettings(Runtime& runtime) : m_Runtime(runtime) {}

    // Empty when the scene has no sky.
    const MaterialRef& SkyMaterial() const { return m_Sky; }
    float AmbientIntensity() const { return m_AmbientIntensity; }

    // A change raises EventSkyChange and traces "EventSkyChange" (material, intensity); setting the
    // value already held does neither.
    void SetSkyMaterial(MaterialRef material);
    // Finite and >= 0: a negative intensity counts as 0, NaN and infinities are ignored.
    void SetAmbientIntensity(float intensity);
    // Both at once, with a single change.
    void SetSky(MaterialRef material, float intensity);

    Event<const RenderSettings&> EventSkyChange;

private:
    void Changed();

    Runtime& m_Runtime;
    MaterialRef m_Sky;
    float m_AmbientIntensity = 1.0f;
};

} // namespace vigil
