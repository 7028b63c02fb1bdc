#pragma once
// The culture numbers are shown in: a runtime service (runtime.Service<NumberFormat>()) read by every
// text that shows a number, in the UI and in scripting nodes alike, which is why it lives here and not
// with the UI. The invariant culture by default.
//
// Format strings, as .NET writes them, a letter and an optional count of decimals (0 to 99):
//   "N2"  grouped thousands:  1234.5 -> "1,234.50"   (N alone: 2 decimals)
//   "F2"  no grouping:        1234.5 -> "1234.50"    (F alone: 2 decimals)
//   "P0"  percent, x 100:     0.256  -> "26 %"       (P alone: 2 decimals)
// The letter may be lower case. Rounding is half away from zero on the exact value of the double
// (2.25 -> "2.3", 0.125 -> "0.13"); a value that rounds to zero shows no minus sign. NaN and the
// infinities read "NaN", "Infinity" and "-Infinity". Any other format (or none) gives the shortest
// text that reads back as the same double ("0.1", "1e+21").
#include <string>
#include <string_view>
#include <utility>

namespace vigil
{

struct NumberCulture
{
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";
    std::string negativeSign = "-";
    // Around the number of a percentage; the invariant culture writes "26 %".
    std::string percentPrefix;
    std::string percentSuffix = " %";

    static NumberCulture Invariant() { return {}; }
};

class NumberFormat
{
public:
    const NumberCulture& GetCulture() const { return m_Culture; }
    void SetCulture(NumberCulture culture) { m_Culture = std::move(culture); }

    std::string Format(double value, std::string_view format) const;
    // The same text written into `out`, reusing its storage: a HUD that shows a changing number
    // every frame need not allocate for it.
    void FormatTo(double value, std::string_view format, std::string& out) const;

private:
    NumberCulture m_Culture;
};

std::string FormatNumber(const NumberFormat& numbers, double value, std::string_view format);

} // namespace vigil
