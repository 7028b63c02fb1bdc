#pragma once
// The wall clock: seconds since 1970-01-01 UTC, as game code reads the device's date and time.
//
// Real mode (the default) reads the machine's clock. Simulated mode starts at a given epoch second
// and moves with the runtime's unscaled time, so a paused game (time scale 0) still sees the hours
// pass; it can be set, which is how a level's timeline makes a player come back a day later. A
// headless run uses the simulated clock so that the same level gives the same trace every run.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vigil
{

class Runtime;

class WallClock
{
public:
    // 2026-01-01T00:00:00Z, where a simulated clock starts when nothing else is said.
    static constexpr double DEFAULT_SIMULATED_START = 1767225600.0;

    // The times the clock can hold: within 2^53 seconds of the epoch (285 million years) every whole
    // second is exact and the clock still moves by a frame's fraction; past it, whole seconds no
    // longer fit a 64-bit integer at all.
    static constexpr double MAX_SECONDS = 9007199254740992.0;
    static constexpr std::string_view RANGE = "from -9007199254740992 to 9007199254740992";
    static bool CanHold(double epochSeconds) { return std::isfinite(epochSeconds) && std::fabs(epochSeconds) <= MAX_SECONDS; }

    explicit WallClock(Runtime& runtime) : m_Runtime(runtime) {}

    // Seconds since the epoch, with fractions.
    double Now() const;
    // Whole seconds since the epoch, rounded down.
    std::int64_t NowSeconds() const;

    bool IsSimulated() const { return m_Simulated; }
    void UseRealClock() { m_Simulated = false; }
    // Switches to the simulated clock reading `epochSeconds` now. Without a start, it reads the
    // level's start (SetLevelStart) when a level gives one, else DEFAULT_SIMULATED_START. A start the
    // clock cannot hold is taken as DEFAULT_SIMULATED_START.
    void UseSimulatedClock(std::optional<double> epochSeconds = std::nullopt);
    // Jumps a simulated clock to `epochSeconds` (from now on it advances from there). The real clock
    // cannot be set: returns false and changes nothing. Times the clock cannot hold are refused too.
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
