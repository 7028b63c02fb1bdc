#pragma once
// How the game wants the display driven: the frame rate it asks for and the quality level it picked
// among named ones; and the screen's size, from the Screen service (platform/camera/Screen.h, the
// level's "screen" section). A runtime service (runtime.Service<DisplaySettings>()).
//
// Headless, nothing is driven by them (the run's frame step is `vigil run --fps`); they are kept,
// traced and read back, so a frame-rate or quality node behaves as it would on a device.
#include <optional>
#include <string>
#include <vector>

namespace vigil
{

class Runtime;

class DisplaySettings
{
public:
    // The frame rate that means "the platform's own".
    static constexpr int PLATFORM_DEFAULT_FRAME_RATE = -1;

    explicit DisplaySettings(Runtime& runtime);

    // PLATFORM_DEFAULT_FRAME_RATE unless set; 0 or less always means the platform's default.
    int TargetFrameRate() const { return m_TargetFrameRate; }
    // A change is traced: EventFrameRate {"fps"}.
    void SetTargetFrameRate(int fps);
    // The seconds of one frame at the target rate; none for the platform's default (never a division by 0).
    std::optional<double> TargetFrameSeconds() const;

    static std::vector<std::string> DefaultQualityNames();
    // At least one, in order from the cheapest.
    const std::vector<std::string>& QualityNames() const { return m_QualityNames; }
    // Replaces the names (an empty list keeps the current ones and returns false); the level goes
    // to the last, as it does at the start.
    bool SetQualityNames(std::vector<std::string> names);
    // The index into QualityNames; the last unless set.
    int QualityLevel() const { return m_QualityLevel; }
    const std::string& QualityName() const { return m_QualityNames[static_cast<std::size_t>(m_QualityLevel)]; }
    // An index outside the names is clamped to them, with a warning. Every call is traced:
    // EventQualityLevel {"index", "name", "applyExpensiveChanges"}. Headless there is nothing
    // expensive to apply; the flag is only kept in the trace.
    void SetQualityLevel(int index, bool applyExpensiveChanges = true);

    // The screen's size in pixels (the Screen service's).
    int ScreenWidth() const;
    int ScreenHeight() const;

private:
    Runtime& m_Runtime;
    int m_TargetFrameRate = PLATFORM_DEFAULT_FRAME_RATE;
    std::vector<std::string> m_QualityNames;
    int m_QualityLevel = 0;
};

} // namespace vigil
