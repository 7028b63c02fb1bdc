/*
 * Reads a level's description of the device it pretends to run on, applies it to the runtime's
 * services, and provides a timeline action that changes the network's reachability during play.
 * ReadLevelDevice fills a LevelDevice whose unset fields mean "leave the runtime's value alone",
 * and CommitLevelDevice later passes on only the fields that are set. The section and the action
 * share ReadReachability, so both accept the same names and report the same errors.
 */
#include "platform/level/LevelDevice.h"

#include "platform/device/DeviceInfo.h"
#include "platform/device/DisplaySettings.h"
#include "platform/level/Timeline.h"
#include "platform/level/TimelineActions.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <utility>

namespace vigil
{

namespace
{

// ReadLevelDevice rejects keys not listed here and treats a listed key without a branch of its own
// as "qualityLevels". A new key therefore needs its own branch there as well as an entry here.
const std::vector<std::string> DEVICE_KEYS = {"model",       "operatingSystem", "graphicsDevice",
                                              "graphicsApi", "reachability",    "qualityLevels"};
// Used only to list the choices in an error message; ReachabilityFromName decides what is
// accepted, so the two must agree.
const std::vector<std::string> REACHABILITY_NAMES = {"wifi", "mobile", "none"};

// Requires a text that is not empty. `out` is overwritten before the check for emptiness, so
// callers must not use it after a failure.
bool ReadName(ReadContext& context, std::string_view what, std::string& out)
{
    if (!context.Value().is_string()) return context.Expected(what);
    out = context.Value().get<std::string>();
    if (out.empty()) return context.Fail("expected " + std::string(what) + ", found an empty text");
    return true;
}

bool ReadReachability(ReadContext& context, NetworkReachability& out)
{
    if (!context.Value().is_string()) return context.Expected("\"wifi\", \"mobile\" or \"none\"");
    const std::string name = context.Value().get<std::string>();
    const std::optional<NetworkReachability> value = ReachabilityFromName(name);
    if (!value) return context.Fail(UnknownNameMessage("reachability", name, REACHABILITY_NAMES));
    out = *value;
    return true;
}

// Appends to `out` in the file's order, so the caller passes an empty vector. An empty array is
// refused, but repeated names are not. After a failure `out` may hold the names before the bad
// one.
bool ReadQualityLevels(ReadState& state, ReadContext& context, std::vector<std::string>& out)
{
    const LevelJson& json = context.Value();
    if (!json.is_array() || json.empty())
        return context.Expected("an array of one or more quality level names, [\"Low\", \"High\"]");
    for (std::size_t i = 0; i < json.size(); ++i)
    {
        PathStep element(state, std::to_string(i));
        ReadContext entry(state, json[i]);
        std::string name;
        if (!ReadName(entry, "a quality level's name", name)) return false;
        out.push_back(std::move(name));
    }
    return true;
}

class SetReachability final : public TimelineAction
{
public:
    explicit SetReachability(NetworkReachability value) : m_Value(value) {}
    void Run(Runtime& runtime, double t) override
    {
        // The trace entry is written before the service changes, so it comes ahead of anything
        // that the change itself may trace.
        TraceTimeline(
            runtime, nullptr, TraceActions::SetReachability, t,
            {TraceField{TraceActions::SetReachability.reachability, std::string(ReachabilityName(m_Value))}});
        runtime.Service<Reachability>().Set(m_Value);
    }

private:
    NetworkReachability m_Value;
};

} // namespace

bool ReadLevelDevice(ReadState& state, const LevelJson& json, LevelDevice& device)
{
    PathStep at(state, "device");
    ReadContext context(state, json);
    if (!json.is_object()) return context.Expected("an object of the device's facts, {\"model\": \"Pixel 7\"}");
    for (auto it = json.begin(); it != json.end(); ++it)
    {
        const std::string& key = it.key();
        // Checked before the path step for the key is made, because FailAt adds the key to the
        // pointer itself; the other way round, the key would appear in it twice.
        if (std::find(DEVICE_KEYS.begin(), DEVICE_KEYS.end(), key) == DEVICE_KEYS.end())
            return context.FailAt(key, UnknownNameMessage("key", key, DEVICE_KEYS, "known keys"));
        PathStep member(state, key);
        ReadContext value(state, it.value());
        // Sets the optional only after a successful read, so a text that is empty or of the wrong
        // type leaves the field unset.
        const auto text = [&](std::optional<std::string>& out, std::string_view what) {
            std::string read;
            if (!ReadName(value, what, read)) return false;
            out = std::move(read);
            return true;
        };
        bool ok = true;
        if (key == "model")
            ok = text(device.model, "the device's model, a text such as \"Pixel 7\"");
        else if (key == "operatingSystem")
            ok = text(device.operatingSystem, "the operating system, a text such as \"Android OS 14 / API-34\"");
        else if (key == "graphicsDevice")
            ok = text(device.graphicsDevice, "the graphics device's name, a text such as \"Mali-G710\"");
        else if (key == "graphicsApi")
            ok = text(device.graphicsApi, "the graphics API's name, a text such as \"Vulkan\"");
        else if (key == "reachability")
        {
            // Only a starting value: it reaches `device` after ReadReachability has replaced it. A
            // file without "reachability" leaves the field unset and does not select this value.
            NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
            ok = ReadReachability(value, reachability);
            if (ok) device.reachability = reachability;
        }
        else
        {
            std::vector<std::string> names;
            ok = ReadQualityLevels(state, value, names);
            if (ok) device.qualityLevels = std::move(names);
        }
        if (!ok) return false;
    }
    return true;
}

// Each field is applied on its own, so a section with only "model" changes the model and keeps the
// rest. `device` is not consumed, unlike the settings that CommitLevelAssets moves out.
void CommitLevelDevice(Runtime& runtime, const LevelDevice& device)
{
    DeviceInfo& info = runtime.Service<DeviceInfo>();
    if (device.model) info.SetModel(*device.model);
    if (device.operatingSystem) info.SetOperatingSystem(*device.operatingSystem);
    if (device.graphicsDevice) info.SetGraphicsDeviceName(*device.graphicsDevice);
    if (device.graphicsApi) info.SetGraphicsDeviceType(*device.graphicsApi);
    if (device.reachability) runtime.Service<Reachability>().Set(*device.reachability);
    if (device.qualityLevels) runtime.Service<DisplaySettings>().SetQualityNames(*device.qualityLevels);
}

void RegisterDeviceTimelineActions(TypeRegistry& registry)
{
    registry.Timeline().Add("setReachability", {"reachability"},
                            [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
                                // Tested first because the at() call below needs the key to exist.
                                // Without it the error belongs to the action as a whole, while a
                                // bad value is reported at the member, which is what the inner
                                // block's path step is for.
                                if (!context.Value().contains("reachability")) return context.Fail("missing \"reachability\"");
                                NetworkReachability value = NetworkReachability::ReachableViaLocalAreaNetwork;
                                {
                                    PathStep at(context.State(), "reachability");
                                    ReadContext member(context.State(), context.Value().at("reachability"));
                                    if (!ReadReachability(member, value)) return false;
                                }
                                action = std::make_unique<SetReachability>(value);
                                return true;
                            });
}

} // namespace vigil
