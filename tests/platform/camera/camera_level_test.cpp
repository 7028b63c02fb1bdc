/*
 * Level text goes through the fixture's Load, and the checks then read what it left on the
 * runtime: the size held by the Screen service and the fields of the Camera component. Load
 * returns whether the text was accepted and leaves its message in error, which the accepted cases
 * print on a failure and the refused ones compare.
 */
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/level/level_fixture.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

using CameraLevel = LevelTest;

TEST_F(CameraLevel, ReadsTheScreenAndACamera)
{
    ASSERT_TRUE(Load(R"({
        "screen": {"width": 1920, "height": 1080},
        "objects": [{"name": "Eye", "tag": "MainCamera", "components": [
            {"type": "Camera", "m_FieldOfView": 40, "m_NearClipPlane": 0.1, "m_FarClipPlane": 250}]}]
    })")) << error;
    EXPECT_EQ(runtime.Service<Screen>().GetWidth(), 1920);
    EXPECT_EQ(runtime.Service<Screen>().GetHeight(), 1080);
    Camera* camera = Camera::Main(runtime);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetObject().GetName(), "Eye");
    EXPECT_FLOAT_EQ(camera->m_FieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(camera->m_NearClipPlane, 0.1f);
    EXPECT_FLOAT_EQ(camera->m_FarClipPlane, 250.0f);
}

TEST_F(CameraLevel, ASideLeftOutKeepsItsSize)
{
    // Only the height is given, so the width must still be the default rather than zero or an
    // error.
    ASSERT_TRUE(Load(R"({"screen": {"height": 600}})")) << error;
    EXPECT_EQ(runtime.Service<Screen>().GetWidth(), Screen::DEFAULT_WIDTH);
    EXPECT_EQ(runtime.Service<Screen>().GetHeight(), 600);
}

TEST_F(CameraLevel, BadScreenSettingsNameThePlaceAndChangeNothing)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // 0 and 16385 lie one past either end of the range 1 to 16384. A fraction or a string is
    // refused for its kind, so those messages name no range.
    const std::vector<Case> cases = {
        {R"({"screen": {"width": 0}})", "level.json: /screen/width: expected a whole number of pixels from 1 to 16384, found 0"},
        {R"({"screen": {"height": 16385}})", "level.json: /screen/height: expected a whole number of pixels from 1 to 16384, found 16385"},
        {R"({"screen": {"width": 640.5}})", "level.json: /screen/width: expected a whole number of pixels, found 640.5"},
        {R"({"screen": {"width": "640"}})", "level.json: /screen/width: expected a whole number of pixels, found a string"},
        {R"({"screen": {"depth": 3}})", "level.json: /screen/depth: unknown screen setting \"depth\""},
        {R"({"screen": [640, 480]})", "level.json: /screen: expected an object with \"width\" and \"height\""},
        // The screen is sized only once the whole file is valid.
        {R"({"screen": {"width": 640}, "objects": [{"name": "A", "components": [{"type": "Camera", "m_FieldOfView": "wide"}]}]})",
         "level.json: /objects/0 (A)/components/0/m_FieldOfView: expected a number, found a string"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(Load(c.text));
        // Only as much of the error as the expected message is long gets compared, so more text
        // may follow it.
        EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message);
        // One runtime serves all the cases, so a size let through by one would also fail those
        // after it.
        EXPECT_EQ(runtime.Service<Screen>().GetWidth(), Screen::DEFAULT_WIDTH);
        EXPECT_EQ(runtime.Service<Screen>().GetHeight(), Screen::DEFAULT_HEIGHT);
    }
}

} // namespace
} // namespace vigil::test
