#include "apps/vigil/RunCommand.h"

#include "apps/vigil/OutputFile.h"
#include "apps/vigil/PictureRenderer.h"
#include "apps/vigil/RunRecorder.h"
#include "apps/vigil/ScreenCapture.h"
#include "apps/vigil/TimelineFilter.h"
#include "apps/vigil/TimelinePrinter.h"
#include "platform/level/LevelLoader.h"
#include "platform/app/PrefsStore.h"
#include "platform/device/UrlOpenerHost.h"
#include "platform/device/XdgUrlOpener.h"
#include "platform/audio/capture/AlsaCapture.h"
#include "platform/audio/capture/Microphone.h"
#include "platform/audio/capture/WavCapture.h"
#include "platform/level/TypeRegistry.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/net/HttpService.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/runtime/WallClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace vigil::cli
{

namespace
{
// Shows how far a long run has come, on a terminal only.
class Progress
{
public:
    Progress(double total, bool allowed)
        : m_Total(total), m_Enabled(allowed && isatty(STDERR_FILENO) != 0), m_Start(Clock::now())
    {
    }
    void Update(double simulated)
    {
        if (!m_Enabled)
            return;
        const auto now = Clock::now();
        if (now - m_Start < std::chrono::seconds(2) || now - m_Last < std::chrono::milliseconds(250))
            return;
        m_Last = now;
        m_Shown = true;
        std::fprintf(stderr, "\r  simulated %.1f of %.1f s", simulated, m_Total);
        std::fflush(stderr);
    }
    ~Progress()
    {
        if (m_Shown)
            std::fprintf(stderr, "\r%40s\r", "");
    }

private:
    using Clock = std::chrono::steady_clock;
    double m_Total;
    bool m_Enabled;
    bool m_Shown = false;
    Clock::time_point m_Start;
    Clock::time_point m_Last{};
};

// Refuses outputs that would overwrite the level or each other, before any file is opened; returns
// the message, or "" when all is well. Standard output (--trace -) is no file.
std::string CheckOutputs(const RunOptions& options)
{
    struct Output
    {
        const char* option;
        std::string path;
    };
    const Output outputs[] = {
        {"--trace", options.tracePath == OutputFile::STANDARD_OUTPUT ? std::string() : options.tracePath},
        {"--picture", options.picturePath}, {"--screen", options.screenPath}, {"--prefs", options.prefsPath}};
    for (const Output& o : outputs)
        if (!o.path.empty() && SameFile(o.path, options.level))
            return std::string(o.option) + " '" + o.path + "' is the level file itself; the run would overwrite it";
    for (std::size_t i = 0; i < std::size(outputs); ++i)
        for (std::size_t j = i + 1; j < std::size(outputs); ++j)
        {
            const Output& a = outputs[i];
            const Output& b = outputs[j];
            if (!a.path.empty() && !b.path.empty() && SameFile(a.path, b.path))
                return std::string(a.option) + " '" + a.path + "' and " + b.option + " '" + b.path +
                       "' are the same file; give each its own";
        }
    return {};
}
// A folder for one run only (the prefs store, the data folder): fresh and private, removed with
// everything in it.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const char* prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_Folder = pattern;
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder()
    {
        std::error_code ec;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ec);
    }
    bool Made() const { return !m_Folder.empty(); }
    const std::filesystem::path& Path() const { return m_Folder; }

private:
    std::filesystem::path m_Folder;
};

// Prints nothing: the timeline shows the log's lines.
class QuietLogSink final : public ILogSink
{
public:
    void Write(LogLevel, std::string_view) override {}
};

// A log entry whose text names the data folder, with the folder written <data>; any other entry as it is.
const TraceEntry& WithDataFolderShown(const TraceEntry& entry, const std::string& folder, TraceEntry& scratch)
{
    if (entry.event != TraceEvents::Log.event || folder.empty())
        return entry;
    const auto text = std::find_if(entry.fields.begin(), entry.fields.end(),
                                   [](const auto& f) { return f.first == TraceEvents::Log.text; });
    const std::string* s = text != entry.fields.end() ? std::get_if<std::string>(&text->second) : nullptr;
    if (s == nullptr || s->find(folder) == std::string::npos)
        return entry;
    scratch = entry;
    std::string& shown = std::get<std::string>(scratch.fields[static_cast<std::size_t>(text - entry.fields.begin())].second);
    constexpr std::string_view SHOWN = "<data>";
    for (std::size_t at = shown.find(folder); at != std::string::npos; at = shown.find(folder, at + SHOWN.size()))
        shown.replace(at, folder.size(), SHOWN);
    return scratch;
}

// The microphone --microphone asks for; null for the level's own (the default), or on failure with
// the reason in `error`.
std::unique_ptr<CaptureBackend> MicrophoneBackend(const std::string& mode, std::string& error)
{
    if (mode.starts_with("wav:"))
        return WavCapture::Load(mode.substr(4), error);
    if (mode == "alsa")
        return std::make_unique<AlsaCapture>();
    if (mode.starts_with("alsa:"))
        return std::make_unique<AlsaCapture>(mode.substr(5));
    return nullptr;
}

// Waits until `elapsed` seconds of wall time have passed since `start`; returns at once when they have.
void KeepBehindWallClock(std::chrono::steady_clock::time_point start, double elapsed)
{
    const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(elapsed));
    std::this_thread::sleep_until(due);
}

} // namespace

int RunLevel(const RunOptions& options, const TypeRegistry& registry, std::ostream& out, std::ostream& err,
             RunRecord* record)
{
    std::error_code ec;
    if (std::filesystem::is_directory(options.level, ec))
    {
        err << "vigil: " << options.level << ": is a directory, not a level file\n";
        return RUN_FAILED;
    }
    if (const std::string problem = CheckOutputs(options); !problem.empty())
    {
        err << "vigil: " << problem << '\n';
        return USAGE_MISTAKE;
    }
    const auto fail = [&err](const OutputFile& file) {
        err << "vigil: " << file.Error() << '\n';
        return RUN_FAILED;
    };
    // Standard output holds nothing but the trace when it goes there.
    std::ostream& timelineOut = options.tracePath == OutputFile::STANDARD_OUTPUT ? err : out;

    // All are opened now, so that an output that cannot be written fails before a long run. They are
    // declared before the runtime: the trace listener writes into its file until the runtime is gone.
    // Whatever way this returns before the end, no target is touched.
    std::optional<OutputFile> traceFile, pictureFile, screenFile;
    if (!options.tracePath.empty() && !traceFile.emplace("the trace file", options.tracePath).Open())
        return fail(*traceFile);
    if (!options.picturePath.empty() && !pictureFile.emplace("the picture", options.picturePath).Open())
        return fail(*pictureFile);
    if (!options.screenPath.empty() && !screenFile.emplace("the screen", options.screenPath).Open())
        return fail(*screenFile);
    // Written at the end (the prefs store) or whenever the level's graphs save (the data folder).
    if (!options.dataPath.empty())
    {
        if (const int error = ProbeFolder(options.dataPath); error != 0)
        {
            err << "vigil: cannot write the data folder '" << options.dataPath << "': " << ErrnoText(error) << '\n';
            return RUN_FAILED;
        }
    }
    if (!options.prefsPath.empty())
    {
        const std::filesystem::path prefs(options.prefsPath);
        std::error_code unused;
        const int error = std::filesystem::is_directory(prefs, unused)
                              ? EISDIR
                              : ProbeFolder(prefs.has_parent_path() ? prefs.parent_path() : std::filesystem::path("."));
        if (error != 0)
        {
            err << "vigil: cannot write the prefs store '" << options.prefsPath << "': " << ErrnoText(error) << '\n';
            return RUN_FAILED;
        }
    }
    std::unique_ptr<RunRecorder> recorder;
    if (pictureFile)
        recorder = std::make_unique<RunRecorder>(std::filesystem::path(options.level).filename().string(), options.at);
    std::optional<ScreenCapture> screen;
    if (screenFile)
        screen.emplace(options.at);
    const auto screenFailed = [&err, &screen] {
        err << "vigil: " << screen->Error() << '\n';
        return RUN_FAILED;
    };

    // Declared before the runtime, which holds the store, so that the folders go after it.
    std::optional<TemporaryFolder> temporaryPrefs, temporaryData;
    if (options.prefsPath.empty() && !temporaryPrefs.emplace("vigil-prefs").Made())
    {
        err << "vigil: no temporary folder for the prefs store could be made in "
            << std::filesystem::temp_directory_path().string() << '\n';
        return RUN_FAILED;
    }
    if (options.dataPath.empty() && !temporaryData.emplace("vigil-data").Made())
    {
        err << "vigil: no temporary data folder could be made in " << std::filesystem::temp_directory_path().string()
            << '\n';
        return RUN_FAILED;
    }

    std::size_t eventCount = 0;
    TimelineFilter timeline(options.showAll);
    std::string line;
    // Log lines reach the timeline and the trace as entries of their own, in time order; the sink
    // would print them a second time.
    QuietLogSink quietLog;
    std::string dataFolder; // shown as <data> in logged text, so that the trace is the same on every run
    TraceEntry shownLog;
    // Destroyed before the trace is finished: taking the scene down may report events too.
    std::optional<Runtime> runtime(std::in_place, options.seed);
    runtime->SetWorkerThreads(options.threads);
    runtime->GetLog().SetSink(&quietLog);
    runtime->BeginPlay();
    runtime->Service<Trace>().EventRecord.Add([&](const TraceEntry& logged) {
        const TraceEntry& entry = WithDataFolderShown(logged, dataFolder, shownLog);
        ++eventCount;
        if (!options.quiet)
            timeline.Offer(entry, timelineOut);
        if (traceFile)
        {
            line = FormatJsonLine(entry);
            line += '\n';
            traceFile->Write(line);
        }
        if (recorder)
            recorder->Offer(entry);
    });

    // Deterministic unless asked otherwise: the level's date and time follow the simulated frames.
    if (options.realClock)
        runtime->Service<WallClock>().UseRealClock();
    else
        runtime->Service<WallClock>().UseSimulatedClock(options.wallClock);
    if (options.openUrls) runtime->Service<UrlOpenerHost>().Install(std::make_unique<XdgUrlOpener>(*runtime));
    // The same way: the level's scripted answers unless the real network is asked for.
    if (options.realNetwork)
        runtime->Service<HttpService>().Install(std::make_unique<CurlHttpClient>(*runtime));
    runtime->GetServices().Emplace<PrefsStore>(temporaryPrefs ? temporaryPrefs->Path() / "prefs.txt"
                                                              : std::filesystem::path(options.prefsPath),
                                               runtime->GetLog());
    runtime->GetApplication().SetDataFolder(temporaryData ? temporaryData->Path()
                                                                : std::filesystem::path(options.dataPath));
    dataFolder = runtime->GetApplication().DataFolder().string();
    while (dataFolder.size() > 1 && dataFolder.back() == '/') // "--data out/" still shows out/x as <data>/x
        dataFolder.pop_back();

    std::string error;
    if (options.microphone != "timeline")
    {
        std::unique_ptr<CaptureBackend> backend = MicrophoneBackend(options.microphone, error);
        if (!backend)
        {
            err << "vigil: --microphone " << options.microphone << ": " << error << '\n';
            return RUN_FAILED;
        }
        runtime->Service<Microphone>().Install(std::move(backend));
    }
    if (!LoadLevel(*runtime, options.level, registry, &error))
    {
        err << "vigil: " << PrintableText(error) << '\n'; // it quotes the level's names and keys
        return RUN_FAILED;
    }

    if (recorder)
        recorder->Start(*runtime);
    if (screen)
    {
        // Found out now rather than after a long run.
        if (const std::string problem = ScreenCapture::CheckCamera(*runtime); !problem.empty())
        {
            err << "vigil: " << problem << '\n';
            return RUN_FAILED;
        }
        if (!screen->Offer(*runtime))
            return screenFailed();
    }

    const double frame = 1.0 / options.fps;
    const auto frames = static_cast<long long>(std::llround(options.seconds * options.fps));
    const auto started = std::chrono::steady_clock::now();
    {
        // Not beside a timeline printed to the same terminal.
        Progress progress(options.seconds, options.quiet || &timelineOut != &err);
        // A trace that can no longer be written ends the run: the rest would be lost anyway.
        for (long long i = 0; i < frames && !(traceFile && traceFile->Failed()); ++i)
        {
            runtime->Advance(frame);
            if (!options.quiet)
                timeline.EndFrame(runtime->GetTime().GetTime(), timelineOut);
            if (recorder)
                recorder->EndFrame(*runtime);
            if (screen && !screen->Offer(*runtime))
                return screenFailed();
            if ((i & 63) == 0)
                progress.Update(static_cast<double>(i) * frame);
            if (options.realTime)
                KeepBehindWallClock(started, static_cast<double>(i + 1) * frame);
        }
    }
    // A request still pending has had the run's time: it ends here, with a line saying so.
    {
        char why[200];
        std::snprintf(why, sizeof why, "the run ended at %.2f s before the answer reached the game; the request is cancelled%s",
                      runtime->GetTime().GetTime(),
                      options.realNetwork && !options.realTime
                          ? " (--real-time gives the network the run's length in real time)"
                          : "");
        runtime->Service<HttpService>().CancelPending(why);
    }
    char summary[256];
    std::snprintf(summary, sizeof summary, "simulated %.2f s in %lld frames at %.0f fps: %zu events\n",
                  runtime->GetTime().GetTime(), frames, options.fps, eventCount);
    if (recorder)
        recorder->Finish(*runtime);
    if (screen && !screen->Finish(*runtime))
        return screenFailed();
    if (PrefsStore* prefs = runtime->GetServices().Find<PrefsStore>(); !options.prefsPath.empty() && prefs != nullptr && !prefs->Save())
    {
        err << "vigil: the prefs store could not be saved to " << options.prefsPath << '\n';
        return RUN_FAILED;
    }
    runtime.reset();
    out.flush();
    if (traceFile && !traceFile->Finish())
        return fail(*traceFile);
    err << summary;
    if (recorder)
    {
        const RunRecord& drawn = recorder->Record();
        if (!recorder->ReachedMoment())
        {
            std::snprintf(summary, sizeof summary,
                          "vigil: game time ended at %.2f s, before --at %g; the picture's map shows the end\n",
                          drawn.map.time, options.at);
            err << summary;
        }
        std::vector<unsigned char> png;
        if (const std::string problem = EncodePicture(drawn, png); !problem.empty())
        {
            err << "vigil: " << problem << '\n';
            return RUN_FAILED;
        }
        pictureFile->Write({reinterpret_cast<const char*>(png.data()), png.size()});
        if (!pictureFile->Finish())
            return fail(*pictureFile);
    }
    if (screen)
    {
        if (!screen->ReachedMoment())
        {
            std::snprintf(summary, sizeof summary,
                          "vigil: game time ended at %.2f s, before --at %g; the screen shows the end\n", screen->Time(),
                          options.at);
            err << summary;
        }
        screenFile->Write({reinterpret_cast<const char*>(screen->Png().data()), screen->Png().size()});
        if (!screenFile->Finish())
            return fail(*screenFile);
    }
    // All are complete and on disk: only the renames are left.
    if (traceFile && !traceFile->Commit())
        return fail(*traceFile);
    if (pictureFile)
    {
        if (!pictureFile->Commit())
            return fail(*pictureFile);
        std::snprintf(summary, sizeof summary, "picture: %s (the map at %.2f s)\n", options.picturePath.c_str(),
                      recorder->Record().map.time);
        err << summary;
        if (record != nullptr)
            *record = recorder->Record();
    }
    if (screenFile)
    {
        if (!screenFile->Commit())
            return fail(*screenFile);
        std::snprintf(summary, sizeof summary, "screen: %s (at %.2f s)\n", options.screenPath.c_str(), screen->Time());
        err << summary;
    }
    return 0;
}

} // namespace vigil::cli
