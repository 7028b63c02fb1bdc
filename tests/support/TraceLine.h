#pragma once
// A trace entry as one line for tests to compare: "HttpResponse url=... id=1 status=200": the event
// and its fields in the order they were recorded.
#include "platform/runtime/Trace.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>

namespace vigil::test
{

inline std::string TraceLine(const TraceEntry& e)
{
    std::string line = e.event;
    for (const auto& [name, value] : e.fields)
    {
        line += " " + name + "=";
        if (const auto* text = std::get_if<std::string>(&value))
            line += *text;
        else if (const auto* b = std::get_if<bool>(&value))
            line += *b ? "true" : "false";
        else if (const auto* i = std::get_if<std::int64_t>(&value))
            line += std::to_string(*i);
        else if (const auto* d = std::get_if<double>(&value))
        {
            char text[32];
            std::snprintf(text, sizeof text, "%g", *d);
            line += text;
        }
    }
    return line;
}

} // namespace vigil::test
