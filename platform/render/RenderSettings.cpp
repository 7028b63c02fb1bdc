/*
 * Holds the sky material and ambient intensity, and funnels each setter through SetSky, so one
 * place cleans the input, compares it with the held values and announces a change.
 */
#include "platform/render/RenderSettings.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

void RenderSettings::SetSkyMaterial(MaterialRef material) { SetSky(std::move(material), m_AmbientIntensity); }

void RenderSettings::SetAmbientIntensity(float intensity) { SetSky(m_Sky, intensity); }

void RenderSettings::SetSky(MaterialRef material, float intensity)
{
    if (!std::isfinite(intensity)) intensity = m_AmbientIntensity;
    intensity = std::max(intensity, 0.0f);
    // This test must follow the clean-up: with 0 held, setting -2 becomes 0 and raises nothing.
    if (material == m_Sky && intensity == m_AmbientIntensity) return;
    m_Sky = std::move(material);
    m_AmbientIntensity = intensity;
    // Both fields are stored first, so listeners handed *this read the new pair.
    Changed();
}

void RenderSettings::Changed()
{
    EventSkyChange(*this);
    if (Trace* trace = Tracing(m_Runtime))
        trace->Record(nullptr, TraceEvents::SkyChange,
                      {{TraceEvents::SkyChange.material, m_Sky.Name()},
                       {TraceEvents::SkyChange.intensity, static_cast<double>(m_AmbientIntensity)}});
}

} // namespace vigil
