/*
 * Turns the words after the program name into a command and its options, or into one message that
 * says why it could not. Parsing walks the words once from left to right and stops at the first
 * mistake. Each option's value goes through a strict number parser or a check on its form, then
 * into the options that started with the header's defaults. Rules that tie two options together
 * are tested after the walk, because options may come in any order. Nothing here opens a file or
 * prints.
 */
#include "apps/vigil/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vigil::cli
{

namespace
{
// Accepts the text only if strtod consumes it to the last character, so "10s" fails at the "s" and
// "1e3" gives 1000. *out is written on success alone, which leaves a caller's default in place
// after a failure.
bool ParseDouble(const std::string& text, double* out)
{
    // strtod sets this to the first character it did not use, and comparing it with the end of the
    // text finds trailing characters.
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The test for empty text is needed on its own: with nothing to read, end equals both the
    // start and the end of the string and the comparison would pass. isfinite turns away "inf" and
    // "nan", which strtod accepts, and numbers too large for a double, which it returns as
    // infinity. Callers can therefore rely on plain range comparisons, which a NaN would slip
    // through.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// Takes decimal digits only: from_chars skips no spaces and accepts no plus sign, and for an
// unsigned type no minus sign either, so "-1" is refused instead of wrapping round to a huge
// number. A value above 18446744073709551615 is reported as out of range.
bool ParseU64(const std::string& text, std::uint64_t* out)
{
    // The number goes straight into *out before the check for trailing characters. "12x" therefore
    // stores 12 and still returns false, so a caller must not use *out after a failure.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}
} // namespace

// The defaults and choices in this text are written by hand. A change to an initialiser in
// RunOptions or to a check in ParseCommandLine has to be repeated here, for example the 10
// seconds, the 60 frames per second and the seed of 1.
std::string HelpText()
{
    return "Usage: vigil run LEVEL [options]\n"
           "       vigil --help | --version\n"
           "\n"
           "Simulates a level file headless at a fixed frame length and prints a timeline of what\n"
           "happened: time, object, event. Physics steps at 50 per second whatever the frame rate.\n"
           "\n"
           "Options of run:\n"
           "  --seconds S   simulated game time to run, in seconds (default 10)\n"
           "  --fps F       frames per second of the simulation (default 60)\n"
           "  --seed N      seed of the random generator (default 1); the same level, seed and options\n"
           "                give the same trace byte for byte\n"
           "  --threads N   worker threads the senses cast their rays on (default: every core);\n"
           "                the trace is the same byte for byte whatever the number\n"
           "  --trace FILE  also write every event as JSON Lines to FILE: one object per line with t,\n"
           "                frame, object, event and the event's own fields\n"
           "  --all         also print the frequent events: awareness level changes (every frame\n"
           "                while a level falls), graph and sequence runs and animator parameters; they are\n"
           "                always in the --trace file\n"
           "  --quiet       print no timeline (the level's log lines are part of it), only the\n"
           "                summary; the log lines are still in the --trace file, the data folder\n"
           "                written <data> in them\n"
           "  --picture FILE\n"
           "                also draw the run into the PNG file FILE: the level seen from above (x to\n"
           "                the right, z up) with its colliders, lights, dins, evidence, scent trails,\n"
           "                recent noises, the paths actors walked, the main camera's view, the rays\n"
           "                graph nodes cast that found something and each perception's vision\n"
           "                coloured by its awareness; under it a chart of every perception's\n"
           "                awareness of each target over the whole run, with what its senses reported\n"
           "  --screen FILE\n"
           "                also draw the player's screen into the PNG file FILE, at the size of the\n"
           "                level's screen: the main camera's view (a ray per pixel; colliders in\n"
           "                their SurfaceColor or a colour by shape, lit by the level's lights with\n"
           "                shadows, the perception's ambient light added) with the UI over it. The\n"
           "                level needs a main camera: an active, enabled Camera on an object tagged\n"
           "                \"MainCamera\"\n"
           "  --at T        the moment the picture's map and the screen show, in seconds of game time\n"
           "                (default: the end of the run); the chart always covers the whole run\n"
           "  --wall-clock SECONDS\n"
           "                start the simulated wall clock at SECONDS since 1970-01-01 UTC (default:\n"
           "                the level's \"wallClock\", else 1767225600, 2026-01-01T00:00:00Z); it\n"
           "                advances with unscaled time, so runs stay deterministic\n"
           "  --real-clock  read the machine's clock instead: the level's date and time then differ\n"
           "                from run to run\n"
           "  --open-urls   open the URLs the game asks for (a store page, a web page) with xdg-open;\n"
           "                by default they are only traced (UrlOpen)\n"
           "  --real-network\n"
           "                send the level's HTTP requests over the network (libcurl: http and https\n"
           "                only, TLS verified) instead of answering them from the level's \"http\"\n"
           "                section; off by default, so that runs are the same every time and touch\n"
           "                no network\n"
           "  --prefs FILE  keep the prefs store in FILE between runs (it is read at the start and\n"
           "                saved at the end); by default each run has a fresh store that is deleted\n"
           "                afterwards\n"
           "  --data DIR    use DIR as the application's data folder, where the level's graphs write\n"
           "                their files (the collected objects, screenshots); by default each run has\n"
           "                a fresh folder that is deleted afterwards\n"
           "  --microphone MODE\n"
           "                what the microphone hears: \"timeline\" (default) the level's \"microphone\"\n"
           "                section and timeline; \"wav:FILE\" the sound file FILE, over and over;\n"
           "                \"alsa\" or \"alsa:DEVICE\" the machine's capture devices (or that one)\n"
           "  --help        show this text\n"
           "\n"
           "The trace, the picture and the screen are written to a temporary file beside each\n"
           "(FILE.tmp-...) and renamed over FILE only when the run has succeeded, so a failed or\n"
           "interrupted run leaves an earlier FILE as it was. A device or pipe (/dev/stdout, a FIFO) is\n"
           "written to directly. An output that is the level file itself, or the same file as another\n"
           "output, is refused.\n"
           "\n"
           "Exit status: 0 on success, 2 on a bad level file, bad options or an output file that cannot\n"
           "be written (the message names the file and the place inside it, or the system's reason).\n";
}

// args[0] must be the command itself, not the program's name. error is dereferenced without a
// test, so it must point to a string; it is written only when the result is nullopt. When an
// option is repeated, the last value wins, but a second level is an error.
std::optional<ParsedCommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error)
{
    ParsedCommandLine parsed;
    if (args.empty())
    {
        *error = "missing command; try 'vigil --help'";
        return std::nullopt;
    }
    const std::string& command = args[0];
    // A new ParsedCommandLine already holds Command::Help, so it is returned as it is. Words after
    // the help or version command are not looked at.
    if (command == "--help" || command == "-h" || command == "help")
        return parsed;
    if (command == "--version")
    {
        parsed.command = Command::Version;
        return parsed;
    }
    if (command != "run")
    {
        *error = "unknown command '" + command + "'; try 'vigil --help'";
        return std::nullopt;
    }
    parsed.command = Command::Run;
    RunOptions& run = parsed.run;
    // Starts at 1 because args[0] was the command. Options and the level may be mixed freely.
    for (std::size_t i = 1; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        // Fetches the word after the current option and moves i onto it, so the loop's own ++i
        // then passes over it. With run, --fps, 30, FILE the option is at 1, the value is taken at
        // 2 and the loop goes on at 3. The pointer refers into args, which does not change during
        // the parse. nullptr means the words ran out and *error is already set.
        const auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size())
            {
                *error = std::string(name) + " needs a value";
                return nullptr;
            }
            // The next word is taken whatever it looks like: in "--trace --help" the trace file is
            // named "--help" and no help is shown.
            return &args[++i];
        };
        // Help ends the parse at once, so later words are not checked and a level is not required.
        // A mistake further left is still reported first, because the loop has already returned by
        // then.
        if (a == "--help" || a == "-h")
        {
            parsed.command = Command::Help;
            return parsed;
        }
        if (a == "--seconds")
        {
            const std::string* v = value("--seconds");
            if (v == nullptr)
                return std::nullopt;
            // Both ends are allowed, so a run of 0 seconds is valid. The parser writes into
            // run.seconds directly, which does no harm on failure since the whole result is
            // dropped.
            if (!ParseDouble(*v, &run.seconds) || run.seconds < 0.0 || run.seconds > 1e6)
            {
                *error = "--seconds expects a number of seconds between 0 and 1000000, got '" + *v + "'";
                return std::nullopt;
            }
        }
        else if (a == "--fps")
        {
            const std::string* v = value("--fps");
            if (v == nullptr)
                return std::nullopt;
            // The lower limit of 1 also keeps the frame length, 1 / fps, finite and at most one
            // second.
            if (!ParseDouble(*v, &run.fps) || run.fps < 1.0 || run.fps > 10000.0)
            {
                *error = "--fps expects frames per second between 1 and 10000, got '" + *v + "'";
                return std::nullopt;
            }
        }
        else if (a == "--seed")
        {
            const std::string* v = value("--seed");
            if (v == nullptr)
                return std::nullopt;
            if (!ParseU64(*v, &run.seed))
            {
                *error = "--seed expects a non-negative whole number, got '" + *v + "'";
                return std::nullopt;
            }
        }
        else if (a == "--threads")
        {
            const std::string* v = value("--threads");
            if (v == nullptr)
                return std::nullopt;
            std::uint64_t threads = 0;
            // 0 is refused because RunOptions uses it for "every core"; that default is reached by
            // leaving the option out. The limit of 1024 also means the cast to int below cannot
            // lose anything.
            if (!ParseU64(*v, &threads) || threads < 1 || threads > 1024)
            {
                *error = "--threads expects a whole number of threads from 1 to 1024, got '" + *v + "'";
                return std::nullopt;
            }
            run.threads = static_cast<int>(threads);
        }
        else if (a == "--trace")
        {
            const std::string* v = value("--trace");
            if (v == nullptr)
                return std::nullopt;
            // An empty path in RunOptions means that no trace file is wanted, so an empty argument
            // would switch the output off without a word. The other path options refuse it for the
            // same reason: empty has a meaning of its own there.
            if (v->empty())
            {
                *error = "--trace expects a file name";
                return std::nullopt;
            }
            run.tracePath = *v;
        }
        else if (a == "--picture")
        {
            const std::string* v = value("--picture");
            if (v == nullptr)
                return std::nullopt;
            if (v->empty())
            {
                *error = "--picture expects a file name";
                return std::nullopt;
            }
            run.picturePath = *v;
        }
        else if (a == "--screen")
        {
            const std::string* v = value("--screen");
            if (v == nullptr)
                return std::nullopt;
            if (v->empty())
            {
                *error = "--screen expects a file name";
                return std::nullopt;
            }
            run.screenPath = *v;
        }
        else if (a == "--at")
        {
            const std::string* v = value("--at");
            if (v == nullptr)
                return std::nullopt;
            // Negative values are kept for "the end of the run", the default of -1. The upper
            // limit is run.seconds, which a later --seconds may still change, so that comparison
            // waits until after the loop.
            if (!ParseDouble(*v, &run.at) || run.at < 0.0)
            {
                *error = "--at expects a time in seconds, 0 or more, got '" + *v + "'";
                return std::nullopt;
            }
        }
        else if (a == "--wall-clock")
        {
            const std::string* v = value("--wall-clock");
            if (v == nullptr)
                return std::nullopt;
            // Parsed into a local first, since ParseDouble needs a plain double and run.wallClock
            // is an optional that must stay empty unless the option was given. There is no range
            // check: a negative number is a time before 1970.
            double seconds = 0.0;
            if (!ParseDouble(*v, &seconds))
            {
                *error = "--wall-clock expects seconds since 1970-01-01 UTC, got '" + *v + "'";
                return std::nullopt;
            }
            run.wallClock = seconds;
        }
        else if (a == "--real-clock")
        {
            run.realClock = true;
        }
        else if (a == "--open-urls")
        {
            run.openUrls = true;
        }
        else if (a == "--real-network")
        {
            run.realNetwork = true;
        }
        else if (a == "--prefs")
        {
            const std::string* v = value("--prefs");
            if (v == nullptr)
                return std::nullopt;
            if (v->empty())
            {
                *error = "--prefs expects a file name";
                return std::nullopt;
            }
            run.prefsPath = *v;
        }
        else if (a == "--data")
        {
            const std::string* v = value("--data");
            if (v == nullptr)
                return std::nullopt;
            if (v->empty())
            {
                *error = "--data expects a folder name";
                return std::nullopt;
            }
            run.dataPath = *v;
        }
        else if (a == "--microphone")
        {
            const std::string* v = value("--microphone");
            if (v == nullptr)
                return std::nullopt;
            // The sizes 5 and 4 are the lengths of "alsa:" and "wav:", so at least one character
            // must follow the prefix: "wav:" is refused and "wav:a" is accepted. Only the form is
            // checked, not whether the file or device exists.
            const bool known = *v == "timeline" || *v == "alsa" || (v->starts_with("alsa:") && v->size() > 5) ||
                               (v->starts_with("wav:") && v->size() > 4);
            if (!known)
            {
                *error = "--microphone expects timeline, wav:FILE, alsa or alsa:DEVICE, got '" + *v + "'";
                return std::nullopt;
            }
            // The word is stored whole, prefix included, so whoever reads it has to split it
            // again.
            run.microphone = *v;
        }
        else if (a == "--quiet")
        {
            run.quiet = true;
        }
        else if (a == "--all")
        {
            run.showAll = true;
        }
        else if (!a.empty() && a[0] == '-')
        {
            *error = "unknown option '" + a + "'; try 'vigil --help'";
            // A lone "-" ends up here too, as does any level name that begins with a dash; such a
            // file can be given as "./-name".
            return std::nullopt;
        }
        else if (run.level.empty())
        {
            // An empty word also lands here and leaves run.level empty, so it counts as no level
            // and a later word can still fill the place.
            run.level = a;
        }
        else
        {
            *error = "more than one level given ('" + run.level + "' and '" + a + "')";
            return std::nullopt;
        }
    }
    // From here on the checks concern the options as a whole and need every word to have been
    // read.
    if (run.level.empty())
    {
        *error = "run needs a level file; try 'vigil --help'";
        return std::nullopt;
    }
    // Tests whether the optional holds a value, not what the value is, so "--wall-clock 0" counts
    // as given.
    if (run.wallClock && run.realClock)
    {
        *error = "--wall-clock sets the simulated clock and --real-clock asks for the machine's; give one of them";
        return std::nullopt;
    }
    // 0 or more means --at was given, because the parser refuses negative values and the default
    // is -1.
    if (run.at >= 0.0 && run.picturePath.empty() && run.screenPath.empty())
    {
        *error = "--at sets the moment of the picture and the screen; give it with --picture FILE or --screen FILE";
        return std::nullopt;
    }
    // A moment equal to the end is allowed. Without --at the default of -1 never exceeds
    // run.seconds, which is at least 0.
    if (run.at > run.seconds)
    {
        char text[160];
        // %g drops needless zeros, so --at 12 with the default length reads "--at 12 is after the
        // end of the run (10 s; see --seconds)". It prints at most six significant digits, which
        // keeps the text well inside the buffer.
        std::snprintf(text, sizeof text, "--at %g is after the end of the run (%g s; see --seconds)", run.at, run.seconds);
        *error = text;
        return std::nullopt;
    }
    return parsed;
}

} // namespace vigil::cli
