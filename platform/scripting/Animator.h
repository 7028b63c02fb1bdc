#pragma once
// The state an animation controller is driven by, without the animation: named triggers and named
// parameters (float, int, bool). This runtime is headless, so nothing plays; game code sets them and
// reads them back, and a run's trace shows every trigger fired and every parameter changed.
//
// A trigger stays set until game code consumes it (ConsumeTrigger) or resets it, as a controller
// consumes a trigger on the transition it fires. A parameter holds one type: setting it with another
// type replaces it, and reading it as another type gives the neutral value (0, false).
#include "platform/scene/Component.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vigil
{

using AnimatorValue = std::variant<float, int, bool>;

// Parameters in the order first set; read from a level as {"speed": 1.5, "shots": 2, "crouch": true}
// (a whole number is an int, one with a fraction or exponent a float).
struct AnimatorParameters
{
    struct Entry
    {
        std::string name;
        AnimatorValue value;
    };
    std::vector<Entry> entries;
};

class Animator : public Component
{
public:
    AnimatorParameters m_Parameters;

    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override { v("m_Parameters", m_Parameters); }

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // Whether the trigger was set; it is clear afterwards.
    bool ConsumeTrigger(std::string_view name);

    void SetFloat(std::string_view name, float value) { SetParameter(name, value); }
    void SetInt(std::string_view name, int value) { SetParameter(name, value); }
    void SetBool(std::string_view name, bool value) { SetParameter(name, value); }
    float GetFloat(std::string_view name) const { return Get<float>(name); }
    int GetInt(std::string_view name) const { return Get<int>(name); }
    bool GetBool(std::string_view name) const { return Get<bool>(name); }
    bool HasParameter(std::string_view name) const { return Find(name) != nullptr; }

private:
    void SetParameter(std::string_view name, AnimatorValue value);
    const AnimatorParameters::Entry* Find(std::string_view name) const;
    AnimatorParameters::Entry* Find(std::string_view name)
    {
        return const_cast<AnimatorParameters::Entry*>(static_cast<const Animator*>(this)->Find(name));
    }
    template <typename T> T Get(std::string_view name) const
    {
        const AnimatorParameters::Entry* entry = Find(name);
        const T* value = entry != nullptr ? std::get_if<T>(&entry->value) : nullptr;
        return value != nullptr ? *value : T{};
    }

    std::vector<std::string> m_SetTriggers; // few at a time: a list beats a map
};

} // namespace vigil
