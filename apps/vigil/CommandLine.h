#pragma once
// Options of `vigil run`, parsed from the command line (with CLI11).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vigil::cli
{

struct RunOptions
{
    std::string level;
    double seconds = 10.0;
    double fps = 60.0;
    std::uint64_t seed = 1;
    int threads = 0; // worker threads; 0: every core
    std::string tracePath; // empty: no JSON Lines file; "-": standard output
    bool quiet = false;    // no readable timeline on standard output
    bool showAll = false;  // include the frequent events (level changes, graph runs) in the readable timeline
    std::string picturePath; // empty: no picture
    std::string screenPath;  // empty: no screen
    double at = -1.0; // game time of the picture's map and of the screen, seconds; negative: the end of the run
    std::optional<double> wallClock; // start of the simulated wall clock, epoch seconds; none: the level's or the default
    bool realClock = false;          // the machine's clock instead of the simulated one
    bool openUrls = false;           // hand the URLs the game opens to xdg-open instead of only tracing them
    bool realNetwork = false;        // HTTP requests through libcurl instead of the level's scripted answers
    bool realTime = false;           // frames paced to the wall clock: game time never ahead of real time
    std::string prefsPath;           // empty: a fresh store for this run only
    std::string dataPath;            // the application's data folder; empty: a fresh folder for this run only
    std::string microphone = "timeline"; // what the microphone hears: timeline | wav:FILE | alsa[:DEVICE]
};

// The exit status of a command line that cannot be used: an unknown option, a bad or missing value,
// no level, outputs that would overwrite the level or each other. A run that fails exits RUN_FAILED.
inline constexpr int USAGE_MISTAKE = 2;
inline constexpr int RUN_FAILED = 1;

enum class Command
{
    Help,
    Version,
    Run,
};

struct ParsedCommandLine
{
    Command command = Command::Help;
    RunOptions run;
};

// Returns the parsed command, or nullopt with a message in *error (a usage mistake). `args` are the
// words after the program's name.
std::optional<ParsedCommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);
std::string HelpText();

} // namespace vigil::cli
