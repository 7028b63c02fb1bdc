#include "platform/app/NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vigil
{

namespace
{

constexpr int MAX_DECIMALS = 99;
constexpr int DEFAULT_DECIMALS = 2;

struct Spec
{
    char kind = 0; // 'N', 'F', 'P'; 0 for the round-trip fallback
    int decimals = DEFAULT_DECIMALS;
};

Spec Parse(std::string_view format)
{
    if (format.empty()) return {};
    const char letter = static_cast<char>(format[0] & ~0x20); // upper case
    if (letter != 'N' && letter != 'F' && letter != 'P') return {};
    const std::string_view digits = format.substr(1);
    if (digits.empty()) return {letter, DEFAULT_DECIMALS};
    if (digits.size() > 2) return {};
    int decimals = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9') return {};
        decimals = decimals * 10 + (c - '0');
    }
    return {letter, decimals};
}

std::string RoundTrip(double value)
{
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// The digits of |value| rounded half away from zero to `decimals` places: the integer part and the
// fraction, without separators.
void RoundedDigits(double magnitude, int decimals, std::string& whole, std::string& fraction)
{
    // glibc prints the exact value of a double when asked for enough places (1074 at most), so the
    // first digit dropped tells whether to round up.
    // At most 309 integer digits, the point and 1100 places: the buffer always holds it all.
    std::array<char, 1536> text{};
    const int length = std::snprintf(text.data(), text.size(), "%.1100f", magnitude);
    const std::string exact(text.data(), static_cast<std::size_t>(std::max(length, 0)));

    const std::size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(decimals));
    const bool up = exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
    if (up)
    {
        std::size_t i = digits.size();
        while (i > 0)
        {
            --i;
            if (digits[i] == '9')
            {
                digits[i] = '0';
                continue;
            }
            ++digits[i];
            break;
        }
        if (i == 0 && digits[0] == '0') digits.insert(digits.begin(), '1');
    }
    const std::size_t wholeLength = digits.size() - static_cast<std::size_t>(decimals);
    whole = digits.substr(0, wholeLength);
    fraction = digits.substr(wholeLength);
}

std::string Grouped(const std::string& whole, const std::string& separator)
{
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i)
    {
        if (i > 0 && (whole.size() - i) % 3 == 0) out += separator;
        out += whole[i];
    }
    return out;
}

} // namespace

std::string NumberFormat::Format(double value, std::string_view format) const
{
    const Spec spec = Parse(format);
    if (spec.kind == 0 || spec.decimals > MAX_DECIMALS) return RoundTrip(value);
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : m_Culture.negativeSign + "Infinity";

    const double scaled = spec.kind == 'P' ? value * 100.0 : value;
    std::string whole;
    std::string fraction;
    RoundedDigits(std::fabs(scaled), spec.decimals, whole, fraction);
    const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;

    std::string number = spec.kind == 'F' ? whole : Grouped(whole, m_Culture.groupSeparator);
    if (!fraction.empty()) number += m_Culture.decimalSeparator + fraction;
    if (std::signbit(scaled) && !zero) number = m_Culture.negativeSign + number;
    if (spec.kind == 'P') number = m_Culture.percentPrefix + number + m_Culture.percentSuffix;
    return number;
}

void NumberFormat::FormatTo(double value, std::string_view format, std::string& out) const
{
    const Spec spec = Parse(format);
    // Whole numbers in the range where every integer is exact: no text longer than the result is
    // built, so a short result reuses `out`'s storage.
    constexpr double MAX_EXACT = 9007199254740992.0; // 2^53
    if ((spec.kind == 'N' || spec.kind == 'F') && spec.decimals == 0 && std::fabs(value) < MAX_EXACT)
    {
        const double rounded = std::round(value); // half away from zero, exact for a double
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(),
                                       static_cast<long long>(std::fabs(rounded))).ptr;
        const auto count = static_cast<std::size_t>(end - digits.data());
        out.clear();
        if (rounded < 0.0) out += m_Culture.negativeSign;
        for (std::size_t i = 0; i < count; ++i)
        {
            if (spec.kind == 'N' && i > 0 && (count - i) % 3 == 0) out += m_Culture.groupSeparator;
            out += digits[i];
        }
        return;
    }
    out = Format(value, format);
}

std::string FormatNumber(const NumberFormat& numbers, double value, std::string_view format)
{
    return numbers.Format(value, format);
}

} // namespace vigil
