#pragma once
// Whether the internet can be reached, and how: a runtime service (runtime.Service<Reachability>()).
// Headless, it says what the level says: its "device" section sets the start value and the timeline
// action "setReachability" changes it, so a game's offline paths play the same on every run.
#include <optional>
#include <string>
#include <string_view>

namespace vigil
{

class Runtime;

enum class NetworkReachability
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// The level's names: "none", "mobile", "wifi".
std::string_view ReachabilityName(NetworkReachability value);
std::optional<NetworkReachability> ReachabilityFromName(std::string_view name);

class Reachability
{
public:
    explicit Reachability(Runtime& runtime) : m_Runtime(runtime) {}

    NetworkReachability Get() const { return m_Value; }
    // A change is traced: EventReachability {"reachability": the enum's number}.
    void Set(NetworkReachability value);

private:
    Runtime& m_Runtime;
    NetworkReachability m_Value = NetworkReachability::ReachableViaLocalAreaNetwork;
};

} // namespace vigil
