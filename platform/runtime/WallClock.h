#pragma once
// The wall clock: seconds since 1970-01-01 UTC, as game code reads the device's date and time.
//
// Real mode (the default) reads the machine's clock. Simulated mode starts at a given epoch second
// and moves with the runtime's unscaled time, so a paused game (time scale 0) still sees the hours
// pass; it can be set, which is how a level's timeline makes a player come back a day later. A
// headless run uses the simulated clock so that the same level gives the same trace every run.
#include <cstdint>
#include <optional>

namespace vigil
{

class Runtime;

class WallClock
{
public:
    // 2026-01-01T00:00:00Z, where a simulated clock starts when nothing else is said.
    static constexpr double DEFAULT_SIMULATED_START = 1767225600.0;

    explicit WallClock(Runtime& runtime) : m_Runtime(runtime) {}

    // Seconds since the epoch, with fractions.
    double Now() const;
    // Whole seconds since the epoch, rounded down.
    std::int64_t NowSeconds() const;

    bool IsSimulated() const { return m_Simulated; }
    void UseRealClock() { m_Simulated = false; }
    // Switches to the simulated clock reading `epochSeconds` now. Without a start, it reads the
    // level's start (SetLevelStart) when a level gives one, else DEFAULT_SIMULATED_START.
    void UseSimulatedClock(std::optional<double> epochSeconds = std::nullopt);
    // Jumps a simulated clock to `epochSeconds` (from now on it advances from there). The real clock
    // cannot be set: returns false and changes nothing. Non-finite values are refused too.
    bool Set(double epochSeconds);

    // The start a level file asks for ("wallClock"), given by the loader before the level's
    // components start. A simulated clock set up without a start of its own jumps there; a start
    // given by whoever set the clock up (a command line option) wins.
    std::optional<double> LevelStart() const { return m_LevelStart; }
    void SetLevelStart(double epochSeconds);

private:
    double Unscaled() const;

    Runtime& m_Runtime;
    bool m_Simulated = false;
    double m_Base = DEFAULT_SIMULATED_START; // epoch seconds at unscaled time m_BaseUnscaled
    double m_BaseUnscaled = 0.0;
    bool m_FollowsLevel = false;
    std::optional<double> m_LevelStart;
};

} // namespace vigil
