/*
 * Reads and writes single on/off settings by key, looking the prefs store up on each call, so
 * nothing is cached between calls.
 */
#include "game/ads/AdsPreferences.h"

#include "platform/app/PrefsStore.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <string>

namespace vigil::game
{

std::int32_t ReadPreferenceValue(Runtime& runtime, std::string_view key)
{
    const PrefsStore* prefs = runtime.GetServices().Find<PrefsStore>();
    // Both fallbacks are 1, so a setting counts as on until a 0 is stored.
    return prefs != nullptr ? prefs->GetInt(key, 1) : 1;
}

void WritePreference(Runtime& runtime, const SceneObject& writer, std::string_view key, bool on)
{
    PrefsStore* prefs = runtime.GetServices().Find<PrefsStore>();
    if (prefs == nullptr)
    {
        runtime.GetLog().Warning("no prefs store: the setting \"" + std::string(key) + "\" is not kept");
        // Leaving here skips the trace too, so a lost write leaves no record there.
        return;
    }
    prefs->SetInt(key, on ? 1 : 0);
    prefs->Save(); // a failure is logged by the store
    if (Trace* trace = Tracing(runtime))
        trace->Record(&writer, TraceEvents::PrefWrite,
                      {{TraceEvents::PrefWrite.key, std::string(key)},
                       {TraceEvents::PrefWrite.value, std::int64_t{on ? 1 : 0}}});
}

} // namespace vigil::game
