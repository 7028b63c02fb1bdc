/*
 * Keeps the wanted frame rate and the chosen quality level, and reads the screen size from the
 * Screen service on request, so no second copy can go stale. The quality level is an index into
 * the list of names, and every method that changes either one keeps the index inside the list.
 */
#include "platform/device/DisplaySettings.h"

#include "platform/camera/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vigil
{

DisplaySettings::DisplaySettings(Runtime& runtime) : m_Runtime(runtime), m_QualityNames(DefaultQualityNames())
{
    // The default is the last name: six names give index 5.
    m_QualityLevel = static_cast<int>(m_QualityNames.size()) - 1;
}

void DisplaySettings::SetTargetFrameRate(int fps)
{
    // Asking again for the current rate leaves no trace record, so a game may set it every frame.
    if (fps == m_TargetFrameRate) return;
    m_TargetFrameRate = fps;
    if (Trace* t = Tracing(m_Runtime))
        t->Record(nullptr, TraceEvents::FrameRate,
                  {{TraceEvents::FrameRate.fps, static_cast<std::int64_t>(fps)}});
}

std::optional<double> DisplaySettings::TargetFrameSeconds() const
{
    // Covers -1, 0 and other negative rates, which keeps the division below away from zero; a rate
    // of 50 gives 0.02 seconds.
    if (m_TargetFrameRate <= 0) return std::nullopt;
    return 1.0 / static_cast<double>(m_TargetFrameRate);
}

std::vector<std::string> DisplaySettings::DefaultQualityNames()
{
    return {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
}

bool DisplaySettings::SetQualityNames(std::vector<std::string> names)
{
    // The list must not become empty: QualityName indexes it unchecked, and std::clamp in
    // SetQualityLevel needs a last index of at least 0.
    if (names.empty()) return false;
    m_QualityNames = std::move(names);
    // The old index may lie past the end of a shorter list, so it is set anew along with the
    // names.
    m_QualityLevel = static_cast<int>(m_QualityNames.size()) - 1;
    return true;
}

void DisplaySettings::SetQualityLevel(int index, bool applyExpensiveChanges)
{
    const int last = static_cast<int>(m_QualityNames.size()) - 1;
    const int clamped = std::clamp(index, 0, last);
    if (clamped != index)
        m_Runtime.GetLog().Warning("quality level " + std::to_string(index) + " is outside 0 to " + std::to_string(last) +
                                   "; using " + std::to_string(clamped) + " (\"" +
                                   m_QualityNames[static_cast<std::size_t>(clamped)] + "\")");
    // Stored before tracing because QualityName reads m_QualityLevel; the other order would record
    // the previous level's name.
    m_QualityLevel = clamped;
    if (Trace* t = Tracing(m_Runtime))
        t->Record(nullptr, TraceEvents::QualityLevel,
                  {{TraceEvents::QualityLevel.index, static_cast<std::int64_t>(clamped)},
                   {TraceEvents::QualityLevel.name, QualityName()},
                   {TraceEvents::QualityLevel.applyExpensiveChanges, applyExpensiveChanges}});
}

int DisplaySettings::ScreenWidth() const { return m_Runtime.Service<Screen>().GetWidth(); }
int DisplaySettings::ScreenHeight() const { return m_Runtime.Service<Screen>().GetHeight(); }

} // namespace vigil
