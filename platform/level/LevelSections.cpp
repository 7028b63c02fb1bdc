/*
 * Turns four optional top-level sections of a level's JSON into plain values in a LevelSections,
 * without touching the runtime. ReadLevelSections runs one reader per section; a reader finds its
 * key in the root, returns true at once when it is absent, and otherwise checks the shape before
 * storing anything from it. A PathStep held during the reading places a message in the file, and a
 * false return means the failure was reported through the state. Values stored before a failure
 * stay in the struct, so a caller must not use it after false.
 */
#include "platform/level/LevelSections.h"

#include "platform/camera/Screen.h"
#include "platform/runtime/WallClock.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <utility>

namespace vigil
{

namespace
{

// Serves both the check for unknown keys and the list in the message. ReadScreen stores whatever
// isn't "width" as the height, so a third key here needs its own branch there.
const std::vector<std::string> SCREEN_KEYS = {"width", "height"};
constexpr std::string_view NAVIGATION_ENABLED = "enabled";

struct NavigationField
{
    const char* name;
    float NavMeshSettings::*member;
};
// A row is all a float setting needs: ReadNavigation matches keys, lists known names and finds the
// member to write from this table.
constexpr NavigationField NAVIGATION_FIELDS[] = {
    {"cellSize", &NavMeshSettings::cellSize},
    {"cellHeight", &NavMeshSettings::cellHeight},
    {"agentHeight", &NavMeshSettings::agentHeight},
    {"agentRadius", &NavMeshSettings::agentRadius},
    {"maxClimb", &NavMeshSettings::maxClimb},
    {"maxSlope", &NavMeshSettings::maxSlope},
    {"minRegionArea", &NavMeshSettings::minRegionArea},
    {"mergeRegionArea", &NavMeshSettings::mergeRegionArea},
    {"maxEdgeLength", &NavMeshSettings::maxEdgeLength},
    {"maxEdgeError", &NavMeshSettings::maxEdgeError},
    {"detailSampleDistance", &NavMeshSettings::detailSampleDistance},
    {"detailSampleMaxError", &NavMeshSettings::detailSampleMaxError},
    {"onMeshDistance", &NavMeshSettings::onMeshDistance},
};

// Names are free here, so unlike the other objects there is no check for unknown keys.
bool ReadGlobals(ReadState& state, const LevelJson& root, LevelSections& sections)
{
    const auto globals = root.find("globals");
    if (globals == root.end()) return true;
    PathStep at(state, "globals");
    ReadContext context(state, *globals);
    if (!globals->is_object()) return context.Expected("an object of named values");
    for (auto it = globals->begin(); it != globals->end(); ++it)
    {
        // Straight from the member: a lookup by key walks the whole object.
        PathStep member(state, it.key());
        VariableValue value;
        if (!ReadContext(state, it.value()).Read(value)) return false;
        sections.globals.emplace_back(it.key(), std::move(value));
    }
    return true;
}

bool ReadNavigation(ReadState& state, const LevelJson& root, LevelSections& sections)
{
    const auto navigation = root.find("navigation");
    if (navigation == root.end()) return true;
    // Set before the contents are looked at, so an empty "navigation": {} still counts as given
    // and leaves the settings as they were.
    sections.navigationGiven = true;
    PathStep at(state, "navigation");
    ReadContext context(state, *navigation);
    if (!navigation->is_object()) return context.Expected("an object of navigation settings");
    std::vector<std::string> known{std::string(NAVIGATION_ENABLED)};
    for (const NavigationField& f : NAVIGATION_FIELDS)
        known.emplace_back(f.name);
    for (auto it = navigation->begin(); it != navigation->end(); ++it)
    {
        const std::string& key = it.key();
        if (key == NAVIGATION_ENABLED)
        {
            // Handled apart from the table because it is not one of the float members of
            // NavMeshSettings.
            if (!context.ReadMember(key, sections.navigationEnabled)) return false;
            continue;
        }
        const auto field = std::find_if(std::begin(NAVIGATION_FIELDS), std::end(NAVIGATION_FIELDS),
                                        [&](const NavigationField& f) { return key == f.name; });
        if (field == std::end(NAVIGATION_FIELDS))
            return context.FailAt(key,
                                  UnknownNameMessage("navigation setting", key, known, "known settings"));
        // For "agentRadius": 0.4 the row found holds &NavMeshSettings::agentRadius, so 0.4 lands
        // in sections.navigation.agentRadius.
        if (!context.ReadMember(key, sections.navigation.*(field->member))) return false;
    }
    return true;
}

// {"width": W, "height": H}; a side left out keeps the Screen's current size.
bool ReadScreen(ReadState& state, const LevelJson& root, LevelSections& sections)
{
    const auto screen = root.find("screen");
    if (screen == root.end()) return true;
    PathStep at(state, "screen");
    ReadContext context(state, *screen);
    if (!screen->is_object()) return context.Expected("an object with \"width\" and \"height\"");
    for (auto it = screen->begin(); it != screen->end(); ++it)
    {
        if (std::find(SCREEN_KEYS.begin(), SCREEN_KEYS.end(), it.key()) == SCREEN_KEYS.end())
            return context.FailAt(it.key(), UnknownNameMessage("screen setting", it.key(), SCREEN_KEYS,
                                                               "known settings"));
        PathStep member(state, it.key());
        ReadContext side(state, it.value());
        long long pixels = 0;
        // The lower bound of 1 keeps 0 free to mean "not given": {"width": 1280} leaves
        // screenHeight at 0.
        if (!ReadInteger(side, 1, Screen::MAX_SIZE, "a whole number of pixels", pixels)) return false;
        (it.key() == "width" ? sections.screenWidth : sections.screenHeight) = static_cast<int>(pixels);
    }
    return true;
}

// Epoch seconds the simulated wall clock starts from; whoever sets the clock up decides.
bool ReadWallClock(ReadState& state, const LevelJson& root, LevelSections& sections)
{
    const auto clock = root.find("wallClock");
    if (clock == root.end()) return true;
    PathStep at(state, "wallClock");
    ReadContext context(state, *clock);
    if (!clock->is_number()) return context.Expected("a number of seconds since 1970-01-01 UTC");
    // The type check has to come first, as get<double>() throws on a string.
    const double seconds = clock->get<double>();
    if (!WallClock::CanHold(seconds))
        return context.Fail(OutOfClockRange(seconds));
    sections.wallClock = seconds;
    return true;
}

} // namespace

std::string OutOfClockRange(double seconds)
{
    char found[32];
    // %g keeps six significant digits, so 1767225600 reads as 1.76723e+09; even the longest double
    // fits the buffer in this form.
    std::snprintf(found, sizeof found, "%g", seconds);
    return "expected seconds since 1970-01-01 UTC " + std::string(WallClock::RANGE) + ", found " + found;
}

bool ReadLevelSections(ReadState& state, const LevelJson& root, LevelSections& sections)
{
    // The && chain stops at the first section that fails, so later ones are neither read nor
    // reported.
    return ReadGlobals(state, root, sections) && ReadNavigation(state, root, sections) &&
           ReadScreen(state, root, sections) && ReadWallClock(state, root, sections);
}

} // namespace vigil
