/*
 * Puts one number into the runtime's PrefsStore, as a 32-bit integer or a float, and saves the
 * store at once. The store and the value are checked before anything is set, so a failed check
 * leaves the stored values as they were.
 */
#include "platform/scripting/PrefsNodes.h"

#include "platform/app/PrefsStore.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vigil
{

InstructionPrefsSetNumber::InstructionPrefsSetNumber() : m_Key(ConstantText("")), m_Value(ConstantNumber(0.0)) {}

Task InstructionPrefsSetNumber::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    PrefsStore* store = runtime != nullptr ? runtime->GetServices().Find<PrefsStore>() : nullptr;
    if (store == nullptr)
        FailInstruction("there is no prefs store to keep values in");
    const std::string key = m_Key.Get(args);
    const double value = m_Value.Get(args);
    // Must come before the integer conversion: clamp lets NaN through, and casting NaN to an
    // integer is undefined.
    if (!std::isfinite(value))
        FailInstruction("cannot keep " + FormatNumber(value) + " under \"" + key + "\": not a number");
    if (m_AsInteger)
    {
        constexpr double LOW = std::numeric_limits<std::int32_t>::min();
        constexpr double HIGH = std::numeric_limits<std::int32_t>::max();
        // Floor rounds towards the lower number, so -2.5 is kept as -3. Clamping before the cast
        // keeps it in range: 3000000000 becomes 2147483647.
        store->SetInt(key, static_cast<std::int32_t>(std::clamp(std::floor(value), LOW, HIGH)));
    }
    else
    {
        store->SetFloat(key, static_cast<float>(value));
    }
    if (!store->Save())
        FailInstruction("the prefs store could not be written to " + store->Path().string());
    co_return;
}

} // namespace vigil
