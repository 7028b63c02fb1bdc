/*
 * Chooses what to run by comparing a number or a text with lists typed by the designer, and stores
 * whether a text is in a list. A number is first rounded by Prepare, then tested against each case
 * by IsMatch; the first case that fits runs, otherwise the default sequence does. Case texts and
 * text lists are cut up by the same splitter, ForEachPiece, and each user decides what an empty
 * piece means. The nodes keep no state between runs.
 */
#include "game/nodes/SwitchNodes.h"

#include "platform/app/Log.h"
#include "platform/app/TextCase.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vigil::game
{

namespace
{
// A fixed set of characters, so the C locale has no say in what Trim removes.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A number as the invariant culture writes one: an optional sign, digits with an optional point,
// an optional exponent, white space around; nothing else (no groups, no "inf", no hex).
bool ParseInvariant(std::string_view text, double& out)
{
    text = Trim(text);
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers while
    // "." and "" are not.
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    // Anything left over makes the whole text invalid: "1 2" stops at the inner space and fails
    // instead of being read as 1.
    if (i != text.size())
        return false;
    // strtod needs a terminating zero, which a piece cut from a longer text does not have.
    const std::string copy(text);
    out = std::strtod(copy.c_str(), nullptr);
    return true;
}

// Visits empty pieces too: "1,,2" gives "1", "" and "2", and an empty text gives one empty piece.
// The visitor cannot stop the walk, so it has to ignore the pieces it no longer needs.
template <typename F>
void ForEachPiece(std::string_view text, std::string_view separators, F&& visit)
{
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find_first_of(separators, start);
        visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}
} // namespace

InstructionNumberSwitchFloat::InstructionNumberSwitchFloat() : m_Number(ConstantNumber(0.0)), m_RoundBy(ConstantNumber(2.0)) {}

std::string InstructionNumberSwitchFloat::Title() const
{
    return "Switch (" + m_Number.ToString() + ") " +
           (m_UseAsInteger ? std::string("[As Int]") : "[Round " + m_RoundBy.ToString() + " Decimals]");
}

double InstructionNumberSwitchFloat::Prepare(double value, bool asInteger, double decimals)
{
    // Floor goes down, not towards zero: 2.9 becomes 2 and -1.5 becomes -2.
    if (asInteger)
        return std::floor(value);
    int d = 0;
    // The limit is applied while the value is still a double, because casting one beyond the range
    // of int is undefined. 2.9 decimals count as 2.
    if (std::isfinite(decimals) && decimals > 0.0)
        d = static_cast<int>(std::min(std::trunc(decimals), static_cast<double>(MAX_DECIMALS)));
    const double scale = std::pow(10.0, d);
    const double scaled = value * scale;
    // Too large to have decimals left (or not a number): nothing to round.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)
        return value;
    // With 2 decimals, 0.125 scales to 12.5, rounds to the even 12 and gives 0.12. Dividing a
    // whole number by the power of ten yields the same double as parsing "0.12", which is what
    // lets IsMatch compare with ==.
    return std::nearbyint(scaled) / scale;
}

// For 9 and "1,2,8-10" the first two pieces fail and the range accepts it. A piece that does not
// parse matches nothing and leaves the others in force; NaN matches no piece, so the switch falls
// to its default.
bool InstructionNumberSwitchFloat::IsMatch(double value, std::string_view numberString)
{
    bool matched = false;
    ForEachPiece(numberString, ",", [&](std::string_view piece) {
        // Without this a later piece would overwrite a match already found.
        if (matched)
            return;
        const std::size_t dash = piece.find('-');
        if (dash != std::string_view::npos)
        {
            // "-" always splits a range: a piece never stands for a negative number.
            const std::string_view low = piece.substr(0, dash);
            std::string_view high = piece.substr(dash + 1);
            high = high.substr(0, high.find('-'));
            double lo = 0.0;
            double hi = 0.0;
            // The ends are not swapped, so "10-5" matches nothing. "-5" has an empty low end,
            // which does not parse, and so fails as well.
            matched = ParseInvariant(low, lo) && ParseInvariant(high, hi) && lo <= value && value <= hi;
            return;
        }
        double number = 0.0;
        matched = ParseInvariant(piece, number) && number == value;
    });
    return matched;
}

Task InstructionNumberSwitchFloat::Run(ScriptArgs args)
{
    // The number is read once, so all cases are compared with the same value. The decimals source
    // is not read in integer mode.
    const double x = Prepare(m_Number.Get(args), m_UseAsInteger, m_UseAsInteger ? 0.0 : m_RoundBy.Get(args));
    for (std::size_t i = 0; i < m_Cases.size(); ++i)
    {
        if (IsMatch(x, m_Cases[i].Numbers))
        {
            // Where cases overlap, only the earliest runs; returning afterwards also keeps the
            // default sequence from running.
            co_await m_Cases[i].Actions.Run(args);
            co_return;
        }
    }
    co_await m_DefaultCase.Run(args);
}

InstructionTextMatchAction::InstructionTextMatchAction() : m_InText(ConstantText("")) {}

Task InstructionTextMatchAction::Run(ScriptArgs args)
{
    if (!m_InText.GetKind() || m_CompareList.empty())
        co_return;
    const bool ignoreCase = !m_UseCaseSensitive;
    // A copy taken before any sequence runs, so a sequence that changes the source text does not
    // affect the keys still to be checked.
    const std::string input = m_InText.Get(args);
    for (std::size_t i = 0; i < m_CompareList.size(); ++i)
    {
        const TextAction& entry = m_CompareList[i];
        if (!ContainsText(input, entry.name, ignoreCase))
            continue;
        SequenceComponent* actions = entry.actions.Get();
        if (actions == nullptr)
        {
            if (Runtime* runtime = args.GetRuntime())
                runtime->GetLog().Warning("Text Match Action in " + (args.GetSelf() != nullptr ? args.GetSelf()->GetName() : std::string()) +
                                              " : match [" + entry.name + "] found but action is not assigned(null)",
                                          args.GetSelf());
            // A key without a sequence does not count as the first match; the search goes on to
            // later keys.
            continue;
        }
        // A started sequence is not awaited, so with multiple matches the next key is checked
        // without waiting for it to finish.
        if (WaitToComplete)
            co_await actions->Run(args);
        else
            actions->Start(args);
        if (!m_RunMultiMatches)
            co_return;
    }
}

InstructionCheckGlobalStringInList::InstructionCheckGlobalStringInList()
    : globalStringVariable(ConstantText("")), globalListVariable(ConstantText("")),
      resultBool(BoolTarget::Make<SetBoolNone>())
{
}

std::string InstructionCheckGlobalStringInList::Title() const
{
    if (listMode == ListMode::GlobalList)
        return "Check if " + globalStringVariable.ToString() + " is in global list " + globalListVariable.ToString();
    return "Check if " + globalStringVariable.ToString() + " is in string list";
}

// Only the pieces are trimmed, not the text looked for: "red, blue;green" holds "blue" but not "
// blue". An empty text is never found.
bool InstructionCheckGlobalStringInList::InTextList(std::string_view list, std::string_view text)
{
    bool found = false;
    ForEachPiece(list, ",;", [&](std::string_view piece) {
        const std::string_view trimmed = Trim(piece);
        if (!trimmed.empty() && trimmed == text)
            found = true;
    });
    return found;
}

Task InstructionCheckGlobalStringInList::Run(ScriptArgs args)
{
    const std::string s = globalStringVariable.Get(args);
    bool found = false;
    // Entries here are compared as they stand, with no trimming, so an empty entry does match an
    // empty text.
    if (listMode == ListMode::InternalList)
        found = std::find(stringList.begin(), stringList.end(), s) != stringList.end();
    else
        found = InTextList(globalListVariable.Get(args), s);
    // Written for a miss as well, so a true left by an earlier run does not linger.
    resultBool.Set(args, found);
    co_return;
}

} // namespace vigil::game
