/*
 * Turns a trace entry into one line of text, padded columns for people or a JSON object for
 * programs. The readable form passes names and text values through PrintableText; the JSON form
 * leaves escaping to the library. Neither adds the newline, so the caller ends the line.
 */
#include "apps/vigil/TimelinePrinter.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>
#include <string_view>

namespace vigil::cli
{

namespace
{
// Floating-point numbers keep four significant digits: 0.123456 reads 0.1235 and 12345.6 reads
// 1.235e+04.
std::string ValueText(const TraceValue& value)
{
    if (const double* d = std::get_if<double>(&value))
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.4g", *d);
        return buffer;
    }
    if (const std::int64_t* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const bool* b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    const std::string& s = std::get<std::string>(value);
    return s.empty() ? std::string("(none)") : PrintableText(s);
}
} // namespace

// The C1 controls (U+0080 to U+009F) are escaped in their UTF-8 form too: some terminals act on them.
std::string PrintableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Unsigned, because where char is signed a UTF-8 byte such as 0xc3 would be negative and
        // pass the c < 0x20 test below.
        const auto c = static_cast<unsigned char>(text[i]);
        char escape[16];
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f)
        {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        }
        else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                 static_cast<unsigned char>(text[i + 1]) <= 0x9f)
        {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[++i]));
            out += escape;
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string FormatTimelineLine(const TraceEntry& entry)
{
    char head[160];
    if (entry.event == TraceEvents::Log.event)
    {
        // A logged line reads as itself: "log: warning: <text>".
        std::string level, text;
        for (const auto& [name, value] : entry.fields)
        {
            const std::string* s = std::get_if<std::string>(&value);
            if (s != nullptr && name == TraceEvents::Log.level)
                level = *s;
            else if (s != nullptr && name == TraceEvents::Log.text)
                text = *s;
        }
        std::snprintf(head, sizeof head, "%9.3f  %-18s log: ", entry.time, PrintableText(entry.object).c_str());
        return head + PrintableText(level) + ": " + PrintableText(text);
    }
    // snprintf cuts an overlong name to fit head instead of running past it; the fields are
    // appended to a string and have no such limit.
    std::snprintf(head, sizeof head, "%9.3f  %-18s %-28s", entry.time, PrintableText(entry.object).c_str(),
                  PrintableText(entry.event).c_str());
    std::string line = head;
    for (const auto& [name, value] : entry.fields)
        line += " " + PrintableText(name) + "=" + ValueText(value);
    // An entry without fields would otherwise end in the padding of the event column.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string FormatJsonLine(const TraceEntry& entry)
{
    nlohmann::ordered_json j;
    j["t"] = entry.time;
    j["frame"] = entry.frame;
    j["object"] = entry.object;
    j["event"] = entry.event;
    // The name goes in through a pointer because a C++17 lambda cannot capture a structured
    // binding.
    for (const auto& [name, value] : entry.fields)
        std::visit([&, n = &name](const auto& v) { j[*n] = v; }, value);
    // Bytes that are not valid UTF-8 are replaced, where the library's default handler would
    // throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace vigil::cli
