/*
 * Translates reachability values to and from their level names and keeps the current value,
 * tracing it when it changes.
 */
#include "platform/device/Reachability.h"

#include "platform/runtime/Trace.h"

#include <cstdint>

namespace vigil
{

namespace
{

struct Named
{
    NetworkReachability value;
    std::string_view name;
};

// Both lookups read this one table, so a name added here works in both directions.
constexpr Named NAMES[] = {{NetworkReachability::NotReachable, "none"},
                           {NetworkReachability::ReachableViaCarrierDataNetwork, "mobile"},
                           {NetworkReachability::ReachableViaLocalAreaNetwork, "wifi"}};

} // namespace

std::string_view ReachabilityName(NetworkReachability value)
{
    for (const Named& n : NAMES)
        if (n.value == value) return n.name;
    // Reached only for a number cast to the enum that matches no entry; it reads as offline.
    return "none";
}

std::optional<NetworkReachability> ReachabilityFromName(std::string_view name)
{
    // The match is exact, so "WiFi" finds nothing and gives nullopt.
    for (const Named& n : NAMES)
        if (n.name == name) return n.value;
    return std::nullopt;
}

void Reachability::Set(NetworkReachability value)
{
    if (value == m_Value) return;
    m_Value = value;
    if (Trace* t = Tracing(m_Runtime))
        t->Record(nullptr, TraceEvents::Reachability,
                  {{TraceEvents::Reachability.reachability, static_cast<std::int64_t>(value)}});
}

} // namespace vigil
