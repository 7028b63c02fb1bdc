#include "platform/app/Log.h"

#include <algorithm>
#include <cstdio>

namespace vigil
{

std::string_view LogLevelName(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

ILogSink::~ILogSink() = default;

void Log::Write(LogLevel level, std::string_view line, const SceneObject* context)
{
    Sink().Write(level, line);
    if (!m_Observer || m_Observing)
        return;
    m_Observing = true;
    m_Observer(level, line, context);
    m_Observing = false;
}

void StderrLogSink::Write(LogLevel level, std::string_view line)
{
    // Built first and written with one call so lines from several threads do not interleave.
    std::string text;
    // The longest level name, "warning", plus ": " and the line break come to 10 characters.
    text.reserve(line.size() + 10);
    text += LogLevelName(level);
    text += ": ";
    text += line;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void RecordingLogSink::Write(LogLevel level, std::string_view line)
{
    // Copied into a string, as the view may not outlive the call.
    m_Entries.push_back({level, std::string(line)});
}

std::size_t RecordingLogSink::Count(LogLevel level) const
{
    return static_cast<std::size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                                  [level](const Entry& e) { return e.level == level; }));
}

bool RecordingLogSink::Contains(std::string_view fragment) const
{
    // An empty fragment matches any entry, but with no entries the result is still false.
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [fragment](const Entry& e) { return e.text.find(fragment) != std::string::npos; });
}

} // namespace vigil
