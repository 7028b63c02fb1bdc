/*
 * Runs four scripting instructions against services looked up on the current Runtime: DeviceInfo
 * for the device report, DisplaySettings for screen size, frame rate and quality. Each Run checks
 * for a missing runtime before using it, and none suspends midway. The screenshot path is the
 * longest: choose a size, settle the file path, render the camera into a temporary texture, read
 * the pixels back, then write the PNG and record a trace event.
 */
#include "game/services/DeviceNodes.h"

#include "platform/app/Log.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/DisplaySettings.h"
#include "platform/render/PngFile.h"
#include "platform/render/RenderTexture.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinSources.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace vigil::game
{

namespace
{

constexpr std::int32_t SIZES[] = {64, 256, 512, 720, 1080, 1920};

// Maps either resolution enum to pixels by its numeric value, so the table order must match both
// enums: _720 is 3 and SIZES[3] is 720. A value outside 0 to 5, which the cast permits, gives 0,
// and Run takes that as a request for the screen size.
template <typename E> std::int32_t SizeOf(E member)
{
    const auto index = static_cast<std::int32_t>(member);
    return index >= 0 && index < 6 ? SIZES[index] : 0;
}

// Eleven lower-case letters and digits from the run's generator, so a run names its shots the same
// way every time.
std::string RandomName(Random& random)
{
    static constexpr char ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name;
    // sizeof counts the terminating NUL, so 37 - 1 leaves 36 valid indices. Each name advances the
    // shared generator by eleven draws.
    for (int i = 0; i < 11; ++i)
        name += ALPHABET[random.NextU64() % (sizeof ALPHABET - 1)];
    return name;
}

} // namespace

Task GetMobileInfo::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    Text* text = targetText.Get();
    if (text == nullptr)
    {
        if (runtime != nullptr)
            runtime->GetLog().Error("Target Text is not assigned.");
        co_return;
    }
    if (runtime == nullptr)
        co_return;
    const DeviceInfo& device = runtime->Service<DeviceInfo>();
    text->m_Text = "Marka: " + device.Model() + "\nAndroid Sürümü: " + device.OperatingSystem() +
                   "\nGPU: " + device.GraphicsDeviceName() + "\nGrafik API: " + device.GraphicsDeviceType();
}

Task StandardScreenshot::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    Camera* shooter = camera.Get();
    if (runtime == nullptr || shooter == nullptr)
        co_return;
    Log& log = runtime->GetLog();
    resolutionWidth = SizeOf(m_resolutionWidth);
    resolutionHeight = SizeOf(m_resolutionHeight);
    // One unknown size replaces both, so a valid width is never paired with the screen's height.
    // The results overwrite the public fields on each run, whatever they held before.
    if (resolutionWidth == 0 || resolutionHeight == 0)
    {
        const DisplaySettings& display = runtime->Service<DisplaySettings>();
        resolutionWidth = display.ScreenWidth();
        resolutionHeight = display.ScreenHeight();
    }

    // Where it goes comes from designer text: it must stay inside the data folder.
    const std::string name = fileName.empty() ? RandomName(runtime->GetRandom()) : fileName;
    const std::string relative = saveFolder + "/" + name + ".png";
    const Application& application = runtime->GetApplication();
    // Resolved before any rendering, so a rejected path leaves the camera untouched.
    const std::optional<std::filesystem::path> path = application.ResolveInsideDataFolder(relative);
    if (!path)
    {
        log.Error("StandardScreenshot: \"" + relative + "\" is not a file inside the application's data folder; nothing is saved");
        co_return;
    }

    // The texture is local while the camera and the runtime are handed its address. Both are
    // cleared right after the pixels are read, ahead of the early exits below, so a failed write
    // cannot leave them pointing at a destroyed texture.
    RenderTexture target(resolutionWidth, resolutionHeight, true);
    shooter->SetTargetTexture(&target);
    RenderTexture::SetActive(*runtime, &target);
    shooter->Render();
    ScreenImage image = ReadPixels(target);
    RenderTexture::SetActive(*runtime, nullptr);
    shooter->SetTargetTexture(nullptr); // released: the texture lives only for this shot

    std::error_code ec;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is no error.
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec)
    {
        log.Error("StandardScreenshot: the folder " + path->parent_path().string() + " could not be made: " + ec.message());
        co_return;
    }
    if (const std::string problem = WritePngFile(image, *path); !problem.empty())
    {
        log.Error("StandardScreenshot: " + problem);
        co_return;
    }
    // Reached only once the file is written, so a recorded event means a saved shot.
    if (Trace* trace = Tracing(*runtime))
        trace->Record(args.Self.Get(), TraceEvents::Screenshot,
                      {{TraceEvents::Screenshot.file, relative},
                       {TraceEvents::Screenshot.width, std::int64_t{resolutionWidth}},
                       {TraceEvents::Screenshot.height, std::int64_t{resolutionHeight}}});
}

InstructionSetFrameRate::InstructionSetFrameRate() : m_Framerate(IntegerSource::Make<GetIntegerConstant>(60)) {}

Task InstructionSetFrameRate::Run(ScriptArgs args)
{
    if (Runtime* runtime = args.GetRuntime())
        runtime->Service<DisplaySettings>().SetTargetFrameRate(m_Framerate.Get(args));
    // Keeps this function a coroutine; the body has no other co_return.
    co_return;
}

InstructionApplyQualityLevel::InstructionApplyQualityLevel() : m_Value(IntegerSource::Make<GetIntegerConstant>(0)) {}

std::string InstructionApplyQualityLevel::TitleAt(int qualityLevel) const
{
    return "Set <color=#A692E9>(" + std::to_string(qualityLevel) + ")</color> Quality Level in-game = " + m_Value.ToString();
}

std::string InstructionApplyQualityLevel::TitleIn(Runtime& runtime) const
{
    return TitleAt(runtime.Service<DisplaySettings>().QualityLevel());
}

std::string InstructionApplyQualityLevel::Title() const
{
    // The cast comes before the subtraction, so an empty list would give -1 rather than a wrapped
    // unsigned value.
    return TitleAt(static_cast<int>(DisplaySettings::DefaultQualityNames().size()) - 1);
}

Task InstructionApplyQualityLevel::Run(ScriptArgs args)
{
    // An index out of range is clamped there.
    if (Runtime* runtime = args.GetRuntime())
        runtime->Service<DisplaySettings>().SetQualityLevel(m_Value.Get(args), true);
    co_return;
}

} // namespace vigil::game
