#include "apps/vigil/RunCommand.h"

#include "apps/vigil/PictureRenderer.h"
#include "apps/vigil/RunRecorder.h"
#include "apps/vigil/TimelineFilter.h"
#include "apps/vigil/TimelinePrinter.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <ostream>
#include <unistd.h>

namespace vigil::cli
{

namespace
{
// Shows how far a long run has come, on a terminal only.
class Progress
{
public:
    explicit Progress(double total) : m_Total(total), m_Enabled(isatty(STDERR_FILENO) != 0), m_Start(Clock::now()) {}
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
} // namespace

int RunLevel(const RunOptions& options, const TypeRegistry& registry, std::ostream& out, std::ostream& err,
             RunRecord* record)
{
    // Declared before the runtime: the trace listener writes into them until the runtime is gone.
    std::ofstream traceFile;
    if (!options.tracePath.empty())
    {
        traceFile.open(options.tracePath, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!traceFile)
        {
            err << "vigil: cannot write the trace file '" << options.tracePath << "'\n";
            return 2;
        }
    }

    // A picture that cannot be written fails now rather than after a long run.
    std::unique_ptr<RunRecorder> recorder;
    if (!options.picturePath.empty())
    {
        if (!std::ofstream(options.picturePath, std::ios::out | std::ios::trunc | std::ios::binary))
        {
            err << "vigil: cannot write the picture '" << options.picturePath << "'\n";
            return 2;
        }
        recorder = std::make_unique<RunRecorder>(std::filesystem::path(options.level).filename().string(), options.pictureAt);
    }

    std::size_t eventCount = 0;
    Runtime runtime(options.seed);
    runtime.BeginPlay();
    Trace& trace = runtime.Service<Trace>();
    TimelineFilter timeline(options.showAll);
    trace.EventRecord.Add([&](const TraceEntry& entry) {
        ++eventCount;
        if (!options.quiet)
            timeline.Offer(entry, out);
        if (traceFile.is_open())
            traceFile << FormatJsonLine(entry) << '\n';
        if (recorder)
            recorder->Offer(entry);
    });

    std::string error;
    if (!LoadLevel(runtime, options.level, registry, &error))
    {
        err << "vigil: " << error << '\n';
        return 2;
    }

    if (recorder)
        recorder->Start(runtime);

    const double frame = 1.0 / options.fps;
    const auto frames = static_cast<long long>(std::llround(options.seconds * options.fps));
    {
        Progress progress(options.seconds);
        for (long long i = 0; i < frames; ++i)
        {
            runtime.Advance(frame);
            if (!options.quiet)
                timeline.EndFrame(runtime.GetTime().GetTime(), out);
            if (recorder)
                recorder->EndFrame(runtime);
            if ((i & 63) == 0)
                progress.Update(static_cast<double>(i) * frame);
        }
    }
    out.flush();
    if (traceFile.is_open())
    {
        traceFile.flush();
        if (!traceFile)
        {
            err << "vigil: writing the trace file '" << options.tracePath << "' failed\n";
            return 2;
        }
    }
    char summary[256];
    std::snprintf(summary, sizeof summary, "simulated %.2f s in %lld frames at %.0f fps: %zu events\n",
                  runtime.GetTime().GetTime(), frames, options.fps, eventCount);
    err << summary;
    if (recorder)
    {
        recorder->Finish(runtime);
        const RunRecord& drawn = recorder->Record();
        if (!recorder->ReachedMoment())
        {
            std::snprintf(summary, sizeof summary,
                          "vigil: game time ended at %.2f s, before --at %g; the picture's map shows the end\n",
                          drawn.map.time, options.pictureAt);
            err << summary;
        }
        const std::string error = WritePicture(drawn, options.picturePath);
        if (!error.empty())
        {
            err << "vigil: " << error << '\n';
            return 2;
        }
        std::snprintf(summary, sizeof summary, "picture: %s (the map at %.2f s)\n", options.picturePath.c_str(), drawn.map.time);
        err << summary;
        if (record != nullptr)
            *record = drawn;
    }
    return 0;
}

} // namespace vigil::cli
