#pragma once
// Info, warning and error lines. Messages arrive already formatted; the sink decides where they go.
// A Log is an ordinary object (the runtime owns one, tests make their own); it is not thread-safe.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class SceneObject;

enum class LogLevel
{
    Info,
    Warning,
    Error
};

// "info", "warning" or "error".
std::string_view LogLevelName(LogLevel level);

class ILogSink
{
public:
    virtual ~ILogSink();
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// One line per call on standard error: "<level>: <line>".
class StderrLogSink final : public ILogSink
{
public:
    void Write(LogLevel level, std::string_view line) override;
};

// Keeps every line in order so a test can read what was logged.
class RecordingLogSink final : public ILogSink
{
public:
    struct Entry
    {
        LogLevel level;
        std::string text;
        bool operator==(const Entry&) const = default;
    };

    void Write(LogLevel level, std::string_view line) override;

    const std::vector<Entry>& Entries() const { return m_Entries; }
    void Clear() { m_Entries.clear(); }
    std::size_t Count(LogLevel level) const;
    // True when any entry's text contains `fragment`.
    bool Contains(std::string_view fragment) const;

private:
    std::vector<Entry> m_Entries;
};

class Log
{
public:
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // `context` is the scene object the line is about (none for nobody in particular). The log only
    // hands it to the observer, which names it in the trace; the sink sees the line alone.
    void Info(std::string_view line, const SceneObject* context = nullptr) { Write(LogLevel::Info, line, context); }
    void Warning(std::string_view line, const SceneObject* context = nullptr) { Write(LogLevel::Warning, line, context); }
    void Error(std::string_view line, const SceneObject* context = nullptr) { Write(LogLevel::Error, line, context); }
    void Write(LogLevel level, std::string_view line, const SceneObject* context = nullptr);

    // The sink is not owned and must outlive its use here; nullptr restores standard error.
    void SetSink(ILogSink* sink) { m_Sink = sink; }
    ILogSink& Sink() { return m_Sink != nullptr ? *m_Sink : m_Default; }

    // Sees every line after the sink has it, whatever the sink is (the runtime traces them). A line
    // the observer logs itself goes to the sink only, so an observer cannot feed itself.
    using Observer = std::function<void(LogLevel level, std::string_view line, const SceneObject* context)>;
    void SetObserver(Observer observer) { m_Observer = std::move(observer); }

private:
    StderrLogSink m_Default;
    ILogSink* m_Sink = nullptr;
    Observer m_Observer;
    bool m_Observing = false;
};

} // namespace vigil
