/*
 * Turns the words after the program's name into a ParsedCommandLine, or into a message for the
 * user, and builds the help text from the same option definitions. CommandLineApp registers the
 * options with CLI11, most of them with a callback that checks its value and writes straight into
 * the caller's RunOptions, so that object has to outlive the app. A refused value is thrown inside
 * the callback, travels through CLI11's parse and reaches ParseCommandLine as a ParseError like
 * CLI11's own, where UsageMessage words it. Rules that involve two options wait until the parse is
 * over, because options may come in any order. HelpText builds the same app around throwaway
 * targets and does not parse at all.
 */
#include "apps/vigil/CommandLine.h"

#include "apps/vigil/TimelineFilter.h"
#include "platform/runtime/WallClock.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace vigil::cli
{

namespace
{
// Begins with its own separator, so it is appended directly to a finished message.
constexpr std::string_view TRY_HELP = "; try 'vigil --help'";
constexpr std::size_t HELP_WIDTH = 100; // columns of the help text
constexpr std::size_t HELP_INDENT = 16; // where the options' descriptions start
constexpr const char* DOCS = "docs/level-format.md";
// Far below the largest int, so a count that passes this limit can be cast to RunOptions::threads
// without loss.
constexpr std::uint64_t MAX_THREADS = 1024;

// Accepts `text` only if strtod consumes it to the last character: "2.5" and "1e3" pass, "10s"
// stops at the 's' and fails. Leading white space passes, since strtod skips it. On failure *out
// keeps its value.
bool ParseDouble(const std::string& text, double* out)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The empty text needs its own test: strtod then leaves `end` at the start, which is also the
    // end of the text. isfinite turns away "inf", "nan" and numbers too large for a double, such
    // as "1e999", which come back as infinity.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// Decimal digits only: from_chars takes no leading space and no '+', and no '-' for an unsigned
// type. A number beyond 64 bits fails through `ec`, trailing characters through `ptr`. With "12x"
// the 12 has already been stored in *out when false is returned, so a caller must not use *out
// then.
bool ParseU64(const std::string& text, std::uint64_t* out)
{
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// A value the command line cannot use; the message is the whole of what the user is told.
[[noreturn]] void Refuse(std::string message) { throw CLI::ValidationError(std::move(message)); }

// {"A", "B"} becomes "A, B"; an empty list gives an empty string.
std::string Joined(const std::vector<std::string_view>& words)
{
    std::string text;
    for (std::string_view w : words)
        text += (text.empty() ? "" : ", ") + std::string(w);
    return text;
}

// `text` broken into lines of at most HELP_WIDTH columns, those after the first starting with `indent`
// spaces; the first goes on from column `indent`, where the caller has left off. A word too long for a
// line gets one of its own.
std::string Wrapped(const std::string& text, std::size_t indent)
{
    std::string out;
    std::size_t column = indent;
    // Keeps a word that is too long from being pushed to a new line when it is already the first
    // on its line, which would leave a blank line before it.
    bool lineEmpty = true;
    // Splitting on white space means that line breaks and repeated spaces in `text` are lost; each
    // gap comes out as one space or one line break.
    std::istringstream words(text);
    for (std::string word; words >> word;)
    {
        // The 1 is the space before the word. At column 95 a word of 4 letters ends at 95 + 1 + 4
        // = 100 and still fits; one of 5 would reach 101 and moves to the next line.
        if (!lineEmpty && column + 1 + word.size() > HELP_WIDTH)
        {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty)
        {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    // The line break at the end is part of the result, so callers add a further one only where
    // they want a blank line.
    return out + '\n';
}

// "  --seconds S   simulated game time..." with the description wrapped beside or under the name.
std::string OptionHelp(const CLI::Option& option)
{
    std::string head = "  " + option.get_name();
    // Flags have no type name, so their head is the name alone.
    if (!option.get_type_name().empty())
        head += " " + option.get_type_name();
    // The 2 keeps a gap of at least two columns before the description. "  --trace FILE" is 14
    // wide, and 14 + 2 = 16 just fits; "  --picture FILE" is 16 wide, so its description starts on
    // the line below, at the same column.
    if (head.size() + 2 > HELP_INDENT)
        return head + "\n" + std::string(HELP_INDENT, ' ') + Wrapped(option.get_description(), HELP_INDENT);
    // Pads with spaces up to the column at which Wrapped assumes its first line begins.
    head.resize(HELP_INDENT, ' ');
    return head + Wrapped(option.get_description(), HELP_INDENT);
}

// The event names come from the two lists rather than being spelled out here, so the help follows
// them when they change.
std::string AllDescription()
{
    return "also print what the timeline leaves out: the events that come about every frame (" +
           Joined(EventsShownOnlyWithAll()) +
           "), and every report of the senses that report each physics step while they perceive (" +
           Joined(EventsShownOncePerRun()) +
           "), of which the timeline otherwise shows the first of a run and an ...Ended line when it stops; "
           "all of them are always in the --trace file. What each event and its fields mean: " +
           DOCS;
}

// The text of `vigil --help`, from the options as they are defined.
std::string FormatHelp(const CLI::App& run)
{
    std::string text = "Usage: vigil run LEVEL [options]\n"
                       "       vigil --help | --version\n"
                       "\n";
    text += Wrapped("Simulates a level file headless at a fixed frame length and prints a timeline of what happened: "
                    "time, object, event. Physics steps at 50 per second whatever the frame rate. The level file's "
                    "format and every event of the timeline and the trace: " + std::string(DOCS) + ".",
                    0);
    text += "\nOptions of run (--name=VALUE works as well as --name VALUE; -- ends the options):\n";
    // Held back from the loop so that --help is listed last instead of in the order of definition.
    const CLI::Option* help = run.get_help_ptr();
    // Options appear in the order in which DefineRun adds them. The positional LEVEL is skipped,
    // as the usage line already names it. Only run's options are walked, so a flag added to the
    // top-level app has to be mentioned in the usage lines by hand.
    for (const CLI::Option* option : run.get_options())
        if (option != help && !option->get_positional())
            text += OptionHelp(*option);
    if (help != nullptr)
        text += OptionHelp(*help);
    text += "\n";
    text += Wrapped("The trace, the picture and the screen are written to a temporary file beside each "
                    "(FILE.tmp-...) and renamed over FILE only when the run has succeeded, so a failed or "
                    "interrupted run leaves an earlier FILE as it was. A device or pipe (/dev/stdout, a FIFO) is "
                    "written to directly. An output that is the level file itself, or the same file as another "
                    "output, is refused.",
                    0);
    text += "\n";
    text += Wrapped("Exit status: 0 on success; 1 when the run fails: the level file cannot be read or loaded, or "
                    "an output cannot be written (the message names the file and the place inside it, or the "
                    "system's reason); 2 on a mistake in the command line: an unknown option, a bad or missing "
                    "value, no level file, outputs that would overwrite the level or each other.",
                    0);
    return text;
}

// The command line's options, writing into `parsed` (and the level files given into `levels`) as
// CLI11 reads them.
class CommandLineApp
{
public:
    // Keeps references to both arguments inside the option callbacks, so `parsed` and `levels`
    // must live at least as long as any parse with this object.
    CommandLineApp(ParsedCommandLine& parsed, std::vector<std::string>& levels)
    {
        m_App.set_help_flag("-h,--help", "show this text");
        m_App.add_flag("--version", m_Version, "print the version");
        // m_Run is still null when this lambda is made; it is read through `this` only when help
        // is formatted, by which time the constructor has set it.
        m_App.formatter(std::make_shared<CLI::FormatterLambda>(
            [this](const CLI::App*, std::string, CLI::AppFormatMode) { return FormatHelp(*m_Run); }));
        m_Help = m_App.add_subcommand("help", "show this text");
        m_Help->group("");
        m_Run = m_App.add_subcommand("run", "simulate a level headless");
        m_Run->set_help_flag("-h,--help", "show this text");
        // Bound to a vector, so a second level is gathered too; ParseCommandLine is what insists
        // on exactly one and can then name both in its message.
        m_Run->add_option("LEVEL", levels, "the level file");
        DefineRun(parsed.run);
    }

    CLI::App& App() { return m_App; }
    CLI::App& Run() { return *m_Run; }
    // Like HelpCommand, tells something only after App() has parsed.
    bool Version() const { return m_Version; }
    bool HelpCommand() const { return m_Help->parsed(); }

private:
    // --NAME VALUE, where `take` checks VALUE and stores it; given more than once, each is checked and
    // the last counts.
    void Value(const std::string& name, const std::string& valueName, const std::string& help,
               std::function<void(const std::string&)> take)
    {
        // allow_extra_args(false) with expected(1) ties one value to each use of the name; a
        // vector option could otherwise go on to swallow the level in "--fps 30 LEVEL". TakeAll
        // hands over the values of all uses together instead of failing on a repeat: "--fps 30
        // --fps 60" calls `take` with 30, then 60, and 60 stays, while a bad first value is still
        // refused.
        m_Run
            ->add_option_function<std::vector<std::string>>(
                name,
                [take = std::move(take)](const std::vector<std::string>& values) {
                    for (const std::string& v : values)
                        take(v);
                },
                help)
            ->type_name(valueName)
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    void Flag(const std::string& name, bool& value, const std::string& help)
    {
        // Without this, CLI11 would accept "--quiet=false" as a way to set the flag. The error it
        // raises instead is reworded in UsageMessage.
        m_Run->add_flag(name, value, help)->disable_flag_override();
    }
    // A file or folder name: anything but "".
    void Name(const std::string& name, const std::string& valueName, const char* what, std::string& out,
              const std::string& help)
    {
        // `out` is captured by reference and `what` as a bare pointer, so both must still be valid
        // when the parse runs; the callers pass fields of RunOptions and string literals.
        Value(name, valueName, help, [&out, name, what](const std::string& v) {
            if (v.empty())
                Refuse(name + " expects " + what);
            out = v;
        });
    }

    // The order of the calls is the order of the help text. Each callback sees only its own value;
    // rules between options belong in ParseCommandLine, since the other option may not have been
    // read yet.
    void DefineRun(RunOptions& run)
    {
        Value("--seconds", "S", "simulated game time to run, in seconds (default 10)", [&run](const std::string& v) {
            // The number is stored before its range is tested. That does no harm, because Refuse
            // throws and ParseCommandLine then returns nullopt instead of the half-filled options.
            // Both ends of the range are allowed, so a run of 0 seconds is valid.
            if (!ParseDouble(v, &run.seconds) || run.seconds < 0.0 || run.seconds > 1e6)
                Refuse("--seconds expects a number of seconds between 0 and 1000000, got '" + v + "'");
        });
        Value("--fps", "F", "frames per second of the simulation (default 60)", [&run](const std::string& v) {
            if (!ParseDouble(v, &run.fps) || run.fps < 1.0 || run.fps > 10000.0)
                Refuse("--fps expects frames per second between 1 and 10000, got '" + v + "'");
        });
        Value("--seed", "N",
              "seed of the random generator (default 1); the same level, seed and options give the same trace "
              "byte for byte",
              [&run](const std::string& v) {
                  if (!ParseU64(v, &run.seed))
                      Refuse("--seed expects a non-negative whole number, got '" + v + "'");
              });
        Value("--threads", "N",
              "worker threads the senses cast their rays on, 1 to 1024, or 0 (the default) for every core; the "
              "trace is the same byte for byte whatever the number",
              [&run](const std::string& v) {
                  // Read at full width and compared before the cast: 4294967297 narrowed to a
                  // 32-bit int first would become 1 and pass as a valid count.
                  std::uint64_t threads = 0;
                  if (!ParseU64(v, &threads) || threads > MAX_THREADS)
                      Refuse("--threads expects a whole number of threads from 0 (every core) to " +
                             std::to_string(MAX_THREADS) + ", got '" + v + "'");
                  run.threads = static_cast<int>(threads);
              });
        Name("--trace", "FILE", "a file name", run.tracePath,
             "also write every event as JSON Lines to FILE, or to standard output with --trace - (the timeline "
             "then goes to standard error): one object per line with t, frame, object, event and the event's "
             "own fields");
        Flag("--all", run.showAll, AllDescription());
        Flag("--quiet", run.quiet,
             "print no timeline (the level's log lines are part of it), only the summary; the log lines are "
             "still in the --trace file, the data folder written <data> in them");
        Name("--picture", "FILE", "a file name", run.picturePath,
             "also draw the run into the PNG file FILE: the level seen from above (x to the right, z up) with its "
             "colliders, lights, dins, evidence, scent trails, recent noises, the paths actors walked, the main "
             "camera's view, the rays graph nodes cast that found something and each perception's vision coloured "
             "by its awareness; under it a chart of every perception's awareness of each target over the whole "
             "run, with what its senses reported");
        Name("--screen", "FILE", "a file name", run.screenPath,
             "also draw the player's screen into the PNG file FILE, at the size of the level's screen: the main "
             "camera's view (a ray per pixel; colliders in their SurfaceColor or a colour by shape, lit by the "
             "level's lights with shadows, the perception's ambient light added) with the UI over it. The level "
             "needs a main camera: an active, enabled Camera on an object tagged \"MainCamera\"");
        Value("--at", "T",
              "the moment the picture's map and the screen show, in seconds of game time (default: the end of the "
              "run); the chart always covers the whole run",
              [&run](const std::string& v) {
                  // Refusing negative numbers keeps them free to mean "not given", which is what
                  // the default of -1 stands for. The upper limit depends on --seconds and is
                  // tested after the parse.
                  if (!ParseDouble(v, &run.at) || run.at < 0.0)
                      Refuse("--at expects a time in seconds, 0 or more, got '" + v + "'");
              });
        Value("--wall-clock", "SECONDS",
              "start the simulated wall clock at SECONDS since 1970-01-01 UTC (default: the level's \"wallClock\", "
              "else 1767225600, 2026-01-01T00:00:00Z); it advances with unscaled time, so runs stay deterministic",
              [&run](const std::string& v) {
                  // Goes through a local so that the optional is filled only by an accepted value;
                  // whether it is filled is how ParseCommandLine knows that the option was given.
                  double seconds = 0.0;
                  if (!ParseDouble(v, &seconds) || !WallClock::CanHold(seconds))
                      Refuse("--wall-clock expects seconds since 1970-01-01 UTC " + std::string(WallClock::RANGE) +
                             ", got '" + v + "'");
                  run.wallClock = seconds;
              });
        Flag("--real-clock", run.realClock,
             "read the machine's clock instead: the level's date and time then differ from run to run");
        Flag("--open-urls", run.openUrls,
             "open the URLs the game asks for (a store page, a web page) with xdg-open; by default they are only "
             "traced (UrlOpen)");
        Flag("--real-network", run.realNetwork,
             "send the level's HTTP requests over the network (libcurl: http and https only, TLS verified) instead "
             "of answering them from the level's \"http\" section; off by default, so that runs are the same every "
             "time and touch no network. A request unanswered when the run ends is cancelled with an error line, "
             "as a scripted one is (see --real-time)");
        Flag("--real-time", run.realTime,
             "pace the frames to the wall clock: after each frame wait until as much real time has passed as game "
             "time has, so a run of --seconds 10 takes at least 10 s (a machine too slow falls behind and never "
             "catches up by skipping). The frames and the trace stay the same; it gives --real-network's "
             "requests, --real-clock and a live --microphone the run's length in real time");
        Name("--prefs", "FILE", "a file name", run.prefsPath,
             "keep the prefs store in FILE between runs (it is read at the start and saved at the end); by default "
             "each run has a fresh store that is deleted afterwards");
        Name("--data", "DIR", "a folder name", run.dataPath,
             "use DIR as the application's data folder, where the level's graphs write their files (the collected "
             "objects, screenshots); by default each run has a fresh folder that is deleted afterwards");
        Value("--microphone", "MODE",
              "what the microphone hears: \"timeline\" (default) the level's \"microphone\" section and timeline; "
              "\"wav:FILE\" the sound file FILE, over and over; \"alsa\" or \"alsa:DEVICE\" the machine's capture "
              "devices (or that one)",
              [&run](const std::string& v) {
                  // The lengths demand at least one character after the prefix: "wav:" is 4 long
                  // and "alsa:" 5, so either alone is refused, while plain "alsa" passes. Only the
                  // form is checked here; neither the file nor the device is opened.
                  const bool known = v == "timeline" || v == "alsa" || (v.starts_with("alsa:") && v.size() > 5) ||
                                     (v.starts_with("wav:") && v.size() > 4);
                  if (!known)
                      Refuse("--microphone expects timeline, wav:FILE, alsa or alsa:DEVICE, got '" + v + "'");
                  run.microphone = v;
              });
    }

    CLI::App m_App{"vigil", "vigil"};
    // Both pointers refer to subcommands owned by m_App and stay valid as long as it does.
    CLI::App* m_Help = nullptr;
    CLI::App* m_Run = nullptr;
    bool m_Version = false;
};

// The first of the words CLI11 could not place, in this command's words. `ofRun`: they were left over
// by the run command, not before it. A word starting with "-" is an unknown option (or one of run's
// given before it), except after "--", where every word is a level, as any word after a level is.
std::string UnplacedMessage(const std::vector<std::string>& unplaced, const std::vector<std::string>& args,
                            const std::vector<std::string>& levels, const CLI::App& run, bool ofRun)
{
    // Guards the front() below, which needs at least one word.
    if (unplaced.empty())
        return "unexpected arguments" + std::string(TRY_HELP);
    const std::string& word = unplaced.front();
    // CLI11 hands back the words without their positions, so whether this one stood after "--" is
    // found by looking for the same text behind the first "--" of the original arguments.
    const auto mark = std::find(args.begin(), args.end(), "--");
    const bool afterMark = mark != args.end() && std::find(mark + 1, args.end(), word) != args.end();
    if (word.starts_with("-") && !afterMark)
    {
        // Cuts off a value given with '=', so "--fps=30" is looked up as "--fps"; without an '='
        // find returns npos and substr keeps the whole word. For "vigil --fps=30 run LEVEL" the
        // user thus learns where the option belongs instead of being told that it is unknown.
        if (!ofRun && run.get_option_no_throw(word.substr(0, word.find('='))) != nullptr)
            return word + " is an option of run: vigil run LEVEL " + word + " ...";
        return "unknown option '" + word + "'" + std::string(TRY_HELP);
    }
    // From here on the word is not taken for an option. If run was not given, it stood where a
    // command was expected, as in "vigil foo".
    if (!run.parsed())
        return "unknown command '" + word + "'" + std::string(TRY_HELP);
    if (!levels.empty())
        return "more than one level given ('" + levels.front() + "' and '" + word + "')";
    return "unexpected argument '" + word + "'" + std::string(TRY_HELP);
}

// CLI11's own errors in this command's words.
std::string UsageMessage(const CLI::ParseError& e, CommandLineApp& app, const std::vector<std::string>& args,
                         const std::vector<std::string>& levels)
{
    const std::string what = e.what();
    if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr)
        return what; // ours: see Refuse
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr)
    {
        // Words left over by run are reported before those left over by the top-level app, so with
        // both present only the first of run's is named. The last argument records which list it
        // was, as the hint about an option of run makes sense only for words outside run.
        if (!app.Run().remaining().empty())
            return UnplacedMessage(app.Run().remaining(), args, levels, app.Run(), true);
        return UnplacedMessage(app.App().remaining(), args, levels, app.Run(), false);
    }
    // CLI11 has one exception type for several mistakes, so they are told apart by the wording of
    // its message. Should that wording not match, nothing is lost: control falls through to the
    // end, which shows CLI11's text as it is.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr)
        for (const CLI::Option* option : app.Run().get_options())
        {
            const std::string name = option->get_name();
            if (what.starts_with(name + ": ") && what.ends_with(" missing")) // "--seconds: 1 required S missing"
                return name + " needs a value";
            // These names come without their dashes, as they do in CLI11's message, hence the "--"
            // put back in the reply; get_name above includes them.
            for (const std::string& longName : option->get_lnames())
                if (what == longName + " was given a disallowed flag override")
                    return "--" + longName + " takes no value";
        }
    return what + std::string(TRY_HELP);
}
} // namespace

std::string HelpText()
{
    // The constructor needs somewhere to bind its options; nothing is parsed, so neither object is
    // ever written to.
    ParsedCommandLine ignored;
    std::vector<std::string> levels;
    CommandLineApp app(ignored, levels);
    return app.App().help();
}

// On nullopt *error holds the message; on success *error is not touched. Help takes precedence
// over --version, and --version over run, so "vigil --version run" prints the version without
// asking for a level.
std::optional<ParsedCommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error)
{
    ParsedCommandLine parsed;
    std::vector<std::string> levels;
    // Declared after the two objects its callbacks refer to, so it is destroyed before them.
    CommandLineApp app(parsed, levels);
    // A copy, because CLI11 uses up the vector it parses; `args` stays in its original order for
    // UsageMessage, which has to find "--" in it.
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // as CLI11 takes them
    try
    {
        // The callbacks run inside this call, filling `parsed` and `levels` or throwing from
        // Refuse.
        app.App().parse(reversed);
    }
    catch (const CLI::CallForHelp&)
    {
        // CallForHelp derives from ParseError, so its handler has to come first; otherwise a
        // request for help would be reported as a usage mistake.
        parsed.command = Command::Help;
        return parsed;
    }
    catch (const CLI::ParseError& e)
    {
        *error = UsageMessage(e, app, args, levels);
        return std::nullopt;
    }
    // `parsed` still has its default command, Help, which is the right answer for "vigil help".
    if (app.HelpCommand())
        return parsed;
    if (app.Version())
    {
        parsed.command = Command::Version;
        return parsed;
    }
    // CLI11 is not told to require a subcommand, so an empty command line parses without an error
    // and is caught here.
    if (!app.Run().parsed())
    {
        *error = "missing command" + std::string(TRY_HELP);
        return std::nullopt;
    }
    parsed.command = Command::Run;
    RunOptions& run = parsed.run;
    // The level is not marked as required in CLI11, so its absence shows only as an empty list.
    if (levels.empty())
    {
        *error = "run needs a level file" + std::string(TRY_HELP);
        return std::nullopt;
    }
    if (levels.size() > 1)
    {
        *error = "more than one level given ('" + levels[0] + "' and '" + levels[1] + "')";
        return std::nullopt;
    }
    run.level = levels[0];
    // Tests whether --wall-clock was given, not its value: "--wall-clock 0" counts as given too.
    if (run.wallClock && run.realClock)
    {
        *error = "--wall-clock sets the simulated clock and --real-clock asks for the machine's; give one of them";
        return std::nullopt;
    }
    // 0 or more means that --at was given, since its callback refuses negative numbers and the
    // default is -1.
    if (run.at >= 0.0 && run.picturePath.empty() && run.screenPath.empty())
    {
        *error = "--at sets the moment of the picture and the screen; give it with --picture FILE or --screen FILE";
        return std::nullopt;
    }
    // Without --at the -1 can never exceed `seconds`, which is at least 0. A moment equal to the
    // end is allowed: with the default of 10 seconds "--at 10" passes and "--at 12" is refused.
    if (run.at > run.seconds)
    {
        char text[160];
        // %g prints 12 where std::to_string would give 12.000000. Its short output leaves ample
        // room in the buffer, and snprintf would cut the text rather than overrun it.
        std::snprintf(text, sizeof text, "--at %g is after the end of the run (%g s; see --seconds)", run.at, run.seconds);
        *error = text;
        return std::nullopt;
    }
    // The options now agree with each other and there is exactly one level. File names have not
    // been opened or compared with one another here.
    return parsed;
}

} // namespace vigil::cli
