/*
 * Turns awareness stages and sets of them into text for people to read.
 */
#include "perception/core/AwareStage.h"

namespace vigil
{

std::string_view AwareStageName(AwareStage stage)
{
    switch (stage)
    {
    case AwareStage::None:
        return "None";
    case AwareStage::Suspicious:
        return "Suspicious";
    case AwareStage::Alert:
        return "Alert";
    case AwareStage::Aware:
        return "Aware";
    }
    // Reached by a value that is not exactly one stage, such as 0 or two bits joined.
    return "Unknown";
}

std::string AwareMaskNames(AwareMask mask)
{
    std::string names;
    // The fixed order makes the text independent of how the mask was built; bits outside the four
    // stages are ignored.
    for (AwareStage s : {AwareStage::None, AwareStage::Suspicious, AwareStage::Alert, AwareStage::Aware})
    {
        if (!MaskContains(mask, s))
            continue;
        if (!names.empty())
            names += ", ";
        names += AwareStageName(s);
    }
    return names.empty() ? std::string("(none)") : names;
}

} // namespace vigil
