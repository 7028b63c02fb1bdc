#pragma once
// A local source of ambient noise: a generator, a waterfall. Near it enemies hear less: its value
// at a perception falls from m_Level at the centre to 0 at m_Radius along one of the ROLL_OFF
// curves, minus what obstructions in between take (when m_UseObstruction is on). It may also drive
// an audio source, whose volume it fades linearly with the distance to the audio listener.
#include "platform/scripting/BuiltinSources.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/EasingCurve.h"
#include "platform/physics/PhysicsQuery.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"

#include <array>
#include <cstdint>

namespace vigil
{

class Perception;

// What the designer sets on a din; a copy copies all of it.
struct DinSettings
{
    float m_Radius = 5.0f;
    std::int32_t m_RollOff = 3; // index into Din::ROLL_OFF; values outside 0..12 use the nearest end
    LayerMaskOption m_UseObstruction;
    NumberSource m_Level = ConstantNumber(0.75); // at the centre; read with target = the listening perception's object
    Ref<AudioSource> m_AudioSource;
    float m_Volume = 1.0f; // the audio source's volume at the centre, 0 to 1
};

class Din : public Component, public DinSettings
{
public:
    // Eased from 1 at the centre to 0 at the radius. Low indexes hold the din near full strength
    // over most of the radius; high ones drop it quickly near the centre.
    static constexpr std::array<EasingCurve, 13> ROLL_OFF = {
        EasingCurve::ExpoIn,  EasingCurve::QuintIn,  EasingCurve::QuartIn,  EasingCurve::CubicIn, EasingCurve::QuadIn,
        EasingCurve::SineIn,  EasingCurve::Linear,   EasingCurve::SineOut,  EasingCurve::QuadOut, EasingCurve::CubicOut,
        EasingCurve::QuartOut, EasingCurve::QuintOut, EasingCurve::ExpoOut,
    };

    Din();
    Din(const Din& other);

    void Describe(FieldVisitor& v) override
    {
        v("m_Radius", m_Radius);
        v("m_RollOff", m_RollOff);
        v("m_UseObstruction", m_UseObstruction);
        v("m_Level", m_Level);
        v("m_AudioSource", m_AudioSource);
        v("m_Volume", m_Volume);
    }

    // The din's value at `perception`; 0 for none, outside the radius or while not active and
    // enabled. Not clamped: an obstruction may make it negative.
    float GetValue(const Perception* perception) const;
    // The value of roll-off curve `index` at relative distance t in [0, 1].
    static float RollOff(std::int32_t index, float t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    mutable ScriptArgs m_Args;
    Ref<AudioListener> m_AudioListener;
};

} // namespace vigil
