#pragma once
// What the device says about itself, for a device report or a bug report: a runtime service
// (runtime.Service<DeviceInfo>()). Headless, the values name the headless engine; a level's
// "device" section may stand in for a phone ({"model": "Pixel 7", "graphicsApi": "Vulkan"}).
#include <string>
#include <utility>

namespace vigil
{

class DeviceInfo
{
public:
    static constexpr const char* DEFAULT_MODEL = "Vigil Headless";
    static constexpr const char* DEFAULT_OPERATING_SYSTEM = "Linux (headless)";
    static constexpr const char* DEFAULT_GRAPHICS_DEVICE = "Vigil Software Renderer";
    static constexpr const char* DEFAULT_GRAPHICS_API = "Software";

    const std::string& Model() const { return m_Model; }
    const std::string& OperatingSystem() const { return m_OperatingSystem; }
    const std::string& GraphicsDeviceName() const { return m_GraphicsDevice; }
    // The graphics API's name ("Vulkan", "OpenGLES3", "Metal"...).
    const std::string& GraphicsDeviceType() const { return m_GraphicsApi; }

    void SetModel(std::string value) { m_Model = std::move(value); }
    void SetOperatingSystem(std::string value) { m_OperatingSystem = std::move(value); }
    void SetGraphicsDeviceName(std::string value) { m_GraphicsDevice = std::move(value); }
    void SetGraphicsDeviceType(std::string value) { m_GraphicsApi = std::move(value); }

private:
    std::string m_Model = DEFAULT_MODEL;
    std::string m_OperatingSystem = DEFAULT_OPERATING_SYSTEM;
    std::string m_GraphicsDevice = DEFAULT_GRAPHICS_DEVICE;
    std::string m_GraphicsApi = DEFAULT_GRAPHICS_API;
};

} // namespace vigil
