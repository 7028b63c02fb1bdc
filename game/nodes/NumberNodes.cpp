/*
 * Provides number nodes that draw a random whole number, turn a number into text and round a
 * scaled number. Each reads its sources from the script arguments and writes the result to a
 * target; only the random draw needs a runtime.
 */
#include "game/nodes/NumberNodes.h"

#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace vigil::game
{

RandomNumberGen::RandomNumberGen()
    : minValue(IntegerSource::Make<GetIntegerConstant>(1)), maxValue(IntegerSource::Make<GetIntegerConstant>(5)),
      storeNumber(NumberTarget::Make<SetNumberNone>())
{
}

Task RandomNumberGen::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    if (runtime == nullptr)
        co_return;
    // Both bounds are included. Worked in 64 bits, so a maximum of the largest 32-bit number does
    // not wrap the exclusive end round to the smallest.
    const std::int64_t lo = minValue.Get(args);
    const std::int64_t end = static_cast<std::int64_t>(maxValue.Get(args)) + 1;
    std::int64_t n = lo;
    // For bounds 1 and 5, end is 6 and the remainder of 5 gives 0 to 4, so n is 1 to 5. Equal or
    // reversed bounds skip the draw and give the minimum.
    if (end - lo > 1)
        n = lo + static_cast<std::int64_t>(runtime->GetRandom().NextU64() % static_cast<std::uint64_t>(end - lo));
    storeNumber.Set(args, static_cast<double>(n));
    runtime->GetLog().Info("Generated random number: " + std::to_string(n));
}

std::string GeneralNumberText(const NumberFormat& numbers, double value)
{
    const NumberCulture& culture = numbers.GetCulture();
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : culture.negativeSign + "Infinity";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string out;
    for (const char* c = buffer; *c != '\0'; ++c)
    {
        // Only a leading minus takes the culture's sign; the one in an exponent, as in 1E-07, is
        // copied as it is.
        if (*c == '.')
            out += culture.decimalSeparator;
        else if (*c == '-' && c == buffer)
            out += culture.negativeSign;
        else if (*c == 'e')
            out += 'E';
        else
            out += *c;
    }
    // Negative zero prints as plain 0, whichever sign text the culture uses.
    return out == "-0" || out == culture.negativeSign + "0" ? "0" : out;
}

InstructionNumberToText::InstructionNumberToText()
    : m_Number(ConstantNumber(0.0)), m_Text(TextTarget::Make<SetStringNone>())
{
}

Task InstructionNumberToText::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    const NumberFormat invariant;
    // Without a runtime, a default NumberFormat stands in, so the text is still written.
    const NumberFormat& numbers = runtime != nullptr ? runtime->Service<NumberFormat>() : invariant;
    m_Text.Set(args, GeneralNumberText(numbers, m_Number.Get(args)));
    co_return;
}

InstructionRoundNumberToInt::InstructionRoundNumberToInt()
    : m_number(ConstantNumber(0.0)), m_scalar(ConstantNumber(1.0)), m_store(NumberTarget::Make<SetNumberNone>())
{
}

// Scales before rounding, so 0.26 with a scalar of 10 becomes 2.6 and then 3. The stored value
// stays a double.
Task InstructionRoundNumberToInt::Run(ScriptArgs args)
{
    // Halves go to the even neighbour: 2.5 -> 2, 3.5 -> 4.
    m_store.Set(args, std::nearbyint(m_number.Get(args) * m_scalar.Get(args)));
    co_return;
}

} // namespace vigil::game
