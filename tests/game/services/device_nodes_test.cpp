/*
 * Runs the device-facing sequence nodes inside a live runtime and checks what they leave behind: a
 * text, PNG files on disk, a frame rate and a quality level. The fixture points the application's
 * data folder at a temporary directory and captures the log, so each test can look at files and
 * messages after a node has run. Nodes are run to completion, then the tests read the same runtime
 * services that the nodes work on. The folder is wiped before and after each test, so file counts
 * start from zero.
 */
#include "../GameFixture.h"

#include "game/services/DeviceNodes.h"
#include "platform/app/Log.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/DisplaySettings.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vigil::game
{
namespace
{

namespace fs = std::filesystem;

struct DeviceNodes : testing_support::GameWorld
{
    RecordingLogSink log;
    // The process id keeps test processes running at the same time out of each other's folders.
    fs::path data = fs::temp_directory_path() / ("vigil-shots-" + std::to_string(::getpid()));
    // Members initialise in declaration order, so this object must stay above the camera that is
    // added to it.
    SceneObject& cameraObject = runtime.GetScene().CreateObject("ShotCamera");
    Camera& camera = cameraObject.AddComponent<Camera>();

    void SetUp() override
    {
        runtime.GetLog().SetSink(&log);
        fs::remove_all(data);
        runtime.GetApplication().SetDataFolder(data);
    }
    void TearDown() override
    {
        // The sink is a member of this fixture and is destroyed before the inherited runtime, so
        // it is detached here while both still exist.
        runtime.GetLog().SetSink(nullptr);
        fs::remove_all(data);
    }
    std::vector<fs::path> Shots() const
    {
        std::vector<fs::path> files;
        // directory_iterator throws on a missing folder, and the folder does not exist until a
        // shot is written; that case counts as no files.
        if (fs::exists(data / "screenshots"))
            for (const auto& entry : fs::directory_iterator(data / "screenshots"))
                files.push_back(entry.path());
        return files;
    }
    // Width and height of a PNG file, from its header.
    static std::pair<int, int> PngSize(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        // The bytes start at zero, so a missing file yields 0 by 0 and fails the size comparison
        // instead of reading garbage.
        std::vector<unsigned char> head(24);
        in.read(reinterpret_cast<char*>(head.data()), 24);
        // PNG integers are big-endian: bytes 0, 0, 1, 0 give 1 << 8 = 256.
        const auto word = [&head](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
        // The 8-byte signature and the header chunk's 4-byte length and 4-byte type come first, so
        // width starts at 16 and height at 20.
        return {word(16), word(20)};
    }
};

TEST_F(DeviceNodes, TheDeviceReportFillsTheText)
{
    GetMobileInfo node;
    ASSERT_TRUE(RunToEnd(node, 0));
    EXPECT_TRUE(log.Contains("Target Text is not assigned."));
    DeviceInfo& device = runtime.Service<DeviceInfo>();
    device.SetModel("Pixel 7");
    device.SetOperatingSystem("Android OS 14 / API-34");
    device.SetGraphicsDeviceName("Mali-G710");
    device.SetGraphicsDeviceType("Vulkan");
    vigil::Text& text = runtime.GetScene().CreateObject("Info").AddComponent<vigil::Text>();
    node.targetText = &text;
    ASSERT_TRUE(RunToEnd(node, 0));
    EXPECT_EQ(text.m_Text, "Marka: Pixel 7\nAndroid Sürümü: Android OS 14 / API-34\nGPU: Mali-G710\nGrafik API: Vulkan");
}

TEST_F(DeviceNodes, ScreenshotsGoUnderTheDataFolderAndTheCameraIsReleased)
{
    StandardScreenshot shot;
    ASSERT_TRUE(RunToEnd(shot, 0)); // no camera: nothing
    EXPECT_TRUE(Shots().empty());

    shot.camera = &camera;
    ASSERT_TRUE(RunToEnd(shot, 0));
    ASSERT_TRUE(RunToEnd(shot, 0));
    std::vector<fs::path> files = Shots();
    ASSERT_EQ(files.size(), 2u); // a fresh name each time
    for (const fs::path& file : files)
    {
        EXPECT_EQ(file.extension(), ".png");
        EXPECT_EQ(file.stem().string().size(), 11u);
        EXPECT_EQ(PngSize(file), (std::pair<int, int>{64, 64}));
    }
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    // The generated name is not written back to the node; otherwise the second run would have
    // reused the first file.
    EXPECT_TRUE(shot.fileName.empty());

    shot.fileName = "latest";
    // Only the width changes, so the expected size goes from 64 by 64 to 256 by 64.
    shot.m_resolutionWidth = StandardScreenshot::resolutionsWidth::_256;
    ASSERT_TRUE(RunToEnd(shot, 0));
    ASSERT_TRUE(RunToEnd(shot, 0));
    EXPECT_EQ(Shots().size(), 3u); // the same file twice
    EXPECT_EQ(PngSize(data / "screenshots" / "latest.png"), (std::pair<int, int>{256, 64}));
}

TEST_F(DeviceNodes, AShotThatWouldLeaveTheDataFolderOrCannotBeWrittenIsLogged)
{
    struct Case
    {
        const char* folder;
        const char* file;
    };
    fs::create_directories(data);
    // A plain file with this name makes it impossible to create a folder there, which gives the
    // loop its write failure.
    std::ofstream(data / "taken") << "a file where a folder should be";
    // In order: a folder climbing out, an absolute folder, a file name climbing two levels out of
    // screenshots, and a folder that cannot be created.
    for (const Case c : {Case{"../outside", "x"}, Case{"/tmp", "x"}, Case{"screenshots", "../../escape"}, Case{"taken", "x"}})
    {
        SCOPED_TRACE(std::string(c.folder) + " " + c.file);
        StandardScreenshot shot;
        shot.camera = &camera;
        shot.saveFolder = c.folder;
        shot.fileName = c.file;
        log.Clear();
        ASSERT_TRUE(RunToEnd(shot, 0)); // logged, not thrown: the sequence goes on
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    }
    // These are the places where the first and third cases would land if their paths were
    // followed.
    EXPECT_FALSE(fs::exists(data.parent_path() / "outside"));
    EXPECT_FALSE(fs::exists(data.parent_path() / "escape.png"));
}

TEST_F(DeviceNodes, FrameRateAndQuality)
{
    InstructionSetFrameRate rate;
    ASSERT_TRUE(RunToEnd(rate, 0));
    EXPECT_EQ(runtime.Service<DisplaySettings>().TargetFrameRate(), 60);
    EXPECT_EQ(rate.Title(), "Set FPS Limit to " + rate.m_Framerate.ToString());
    rate.m_Framerate = IntegerSource::Make<GetIntegerConstant>(0);
    ASSERT_TRUE(RunToEnd(rate, 0));
    EXPECT_FALSE(runtime.Service<DisplaySettings>().TargetFrameSeconds()); // no division by zero

    InstructionApplyQualityLevel quality;
    DisplaySettings& display = runtime.Service<DisplaySettings>();
    // The cast comes before the subtraction, so an empty list would give -1 rather than wrap
    // around as unsigned.
    const int last = static_cast<int>(display.QualityNames().size()) - 1;
    struct Case
    {
        int asked;
        int got;
    };
    // A level in range is kept, 99 is clamped to the last index and -3 to 0.
    for (const Case c : {Case{1, 1}, Case{99, last}, Case{-3, 0}})
    {
        quality.m_Value = IntegerSource::Make<GetIntegerConstant>(c.asked);
        ASSERT_TRUE(RunToEnd(quality, 0));
        EXPECT_EQ(display.QualityLevel(), c.got) << c.asked;
    }
}

TEST_F(DeviceNodes, TheQualityTitleShowsTheLevelInForceWhoeverSetIt)
{
    InstructionApplyQualityLevel quality;
    quality.m_Value = IntegerSource::Make<GetIntegerConstant>(1);
    const std::string rest = "</color> Quality Level in-game = " + quality.m_Value.ToString();
    DisplaySettings& display = runtime.Service<DisplaySettings>();
    const int start = static_cast<int>(display.QualityNames().size()) - 1;
    // With the starting level above 2, levels 1 and 2 both exist and differ from it, so each title
    // below must show a real change.
    ASSERT_GT(start, 2);
    EXPECT_EQ(quality.TitleIn(runtime), "Set <color=#A692E9>(" + std::to_string(start) + ")" + rest); // not run yet
    EXPECT_EQ(quality.Title(), quality.TitleIn(runtime)); // with no game at hand: the level a game starts with
    ASSERT_TRUE(RunToEnd(quality, 0));
    EXPECT_EQ(quality.TitleIn(runtime), "Set <color=#A692E9>(1)" + rest);
    display.SetQualityLevel(2); // another node, or the game itself
    EXPECT_EQ(quality.TitleIn(runtime), "Set <color=#A692E9>(2)" + rest);
}

} // namespace
} // namespace vigil::game
