/*
 * Records the URLs it accepts instead of opening them, after the same UrlRefusal check that a real
 * opener uses.
 */
#include "platform/device/HeadlessUrlOpener.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

namespace vigil
{

bool HeadlessUrlOpener::Open(const std::string& url)
{
    if (const std::string refusal = UrlRefusal(url); !refusal.empty())
    {
        m_Runtime.GetLog().Warning("url opener: not opening \"" + UrlForLog(url) + "\": " + refusal);
        return false;
    }
    // Kept whether or not tracing is on, so Opened is complete without a trace.
    m_Opened.push_back(url);
    if (Trace* t = Tracing(m_Runtime))
        t->Record(nullptr, TraceEvents::UrlOpen, {{TraceEvents::UrlOpen.url, url}});
    return true;
}

} // namespace vigil
