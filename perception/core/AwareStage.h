#pragma once
// The four stages of awareness and sets of them. Stages are single bits, so a stage belongs to a mask
// when (mask & stage) != 0.
#include <cstdint>
#include <string>
#include <string_view>

namespace vigil
{

enum class AwareStage : std::int32_t
{
    None = 1,       // 0 <= a <= 0.05
    Suspicious = 2, // 0.05 < a <= 0.5
    Alert = 4,      // 0.5 < a <= 0.95
    Aware = 8,      // 0.95 < a <= 1
};

enum class AwareMask : std::int32_t
{
    None = 1,
    Suspicious = 2,
    Alert = 4,
    Aware = 8,
};

inline constexpr float AWARE_STAGE_SUSPICIOUS = 0.05f;
inline constexpr float AWARE_STAGE_ALERT = 0.5f;
inline constexpr float AWARE_STAGE_AWARE = 0.95f;

// The bounds belong to the lower stage: exactly 0.05 is None, 0.5 Suspicious, 0.95 Alert.
constexpr AwareStage GetAwareStage(float awareness)
{
    if (awareness <= AWARE_STAGE_ALERT)
        return awareness <= AWARE_STAGE_SUSPICIOUS ? AwareStage::None : AwareStage::Suspicious;
    return awareness <= AWARE_STAGE_AWARE ? AwareStage::Alert : AwareStage::Aware;
}

constexpr AwareMask operator|(AwareMask a, AwareMask b)
{
    return static_cast<AwareMask>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

constexpr bool MaskContains(AwareMask mask, AwareStage stage)
{
    return (static_cast<std::int32_t>(mask) & static_cast<std::int32_t>(stage)) != 0;
}

std::string_view AwareStageName(AwareStage stage);
// The names of the stages in a mask, joined with ", " ("Alert, Aware"); "(none)" when empty.
std::string AwareMaskNames(AwareMask mask);

} // namespace vigil
