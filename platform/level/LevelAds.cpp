/*
 * Reads the settings of the simulated ads SDK from a level's JSON and registers four ad actions
 * for the timeline. The readers work down from ReadAdsSdkSettings to single outcomes; each reports
 * a problem through its ReadContext and returns false, which its caller passes on at once, while
 * fields read before that keep their new values. Timeline actions are built when their JSON is
 * read and do their work later, in Run. Load, show and destroy meet only in the TimelineAdSlots of
 * the runtime's TimelineAds service: a load fills a slot when it completes, and the other two act
 * on whatever is there at their time.
 */
#include "platform/level/LevelAds.h"

#include "platform/ads/AdsSdkHost.h"
#include "platform/level/Timeline.h"
#include "platform/level/TimelineActions.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace vigil
{

namespace
{

using Kind = SimulatedAdOutcome::Kind;

// The keys handed to CheckKnownKeys. A new setting needs its name here as well as code that reads
// it in ReadAdsSdkSettings.
const std::vector<std::string> ADS_KEYS = {"initLatency", "loadLatency", "showLatency", "fillRate",
                                           "openSeconds", "clickChance", "reward",      "outcomes"};
const std::vector<std::string> REWARD_KEYS = {"type", "amount"};
// FindKind searches this list and OutcomeNames builds the error text from it, so a kind left out
// can be neither read nor suggested.
constexpr Kind OUTCOME_KINDS[] = {Kind::Loaded,     Kind::NoFill,  Kind::ShowFailed, Kind::Clicked,
                                  Kind::CloseAfter, Kind::Skipped, Kind::Reward};

std::vector<std::string> OutcomeNames()
{
    std::vector<std::string> names;
    for (Kind kind : OUTCOME_KINDS)
        names.emplace_back(SimulatedAdOutcomeName(kind));
    return names;
}

std::vector<std::string> FormatNames()
{
    std::vector<std::string> names;
    for (AdFormat format : AD_FORMATS)
        names.emplace_back(AdFormatName(format));
    return names;
}

// A number at this value: finite and 0 or more (seconds), or within 0 to 1 (a chance).
bool ReadSeconds(ReadContext& context, double& out)
{
    if (!context.Value().is_number()) return context.Expected("a number of seconds, 0 or more");
    const double value = context.Value().get<double>();
    // The isfinite test is what stops NaN, for which value < 0.0 is false. The output is written
    // only after both tests, so a refused number leaves the old setting in place.
    if (!std::isfinite(value) || value < 0.0) return context.Fail("expected a finite number >= 0, found " + ShortestNumber(value));
    out = value;
    return true;
}

bool ReadChance(ReadContext& context, double& out)
{
    if (!context.Value().is_number()) return context.Expected("a number from 0 to 1");
    const double value = context.Value().get<double>();
    // Written as a negated range so that NaN is refused too: both comparisons are false for it,
    // and the negation makes the test true. The ends 0 and 1 are accepted.
    if (!(value >= 0.0 && value <= 1.0)) return context.Fail("expected a number from 0 to 1, found " + ShortestNumber(value));
    out = value;
    return true;
}

// Runs a reader on one member while a PathStep for its key is in scope. The key must be present:
// callers test contains first or take the key from the object itself.
template <typename Fn> bool AtMember(ReadState& state, const LevelJson& object, const std::string& key, Fn read)
{
    PathStep at(state, key);
    ReadContext context(state, object.at(key));
    return read(context);
}

// Both members are optional, and an absent one leaves what the reward already holds. That is how
// an outcome inherits from the section: with a section reward of 10 coins, {"reward": {"amount":
// 25}} gives 25 coins.
bool ReadReward(ReadContext& context, AdReward& reward)
{
    const LevelJson& json = context.Value();
    if (!json.is_object()) return context.Expected("a reward, {\"type\": \"coins\", \"amount\": 10}");
    if (!CheckKnownKeys(context, REWARD_KEYS)) return false;
    ReadState& state = context.State();
    if (json.contains("type") && !AtMember(state, json, "type", [&](ReadContext& type) {
            if (!type.Value().is_string()) return type.Expected("the reward's type, a text such as \"coins\"");
            reward.type = type.Value().get<std::string>();
            if (reward.type.empty()) return type.Fail("a reward's type may not be empty");
            return true;
        }))
        return false;
    if (json.contains("amount") && !AtMember(state, json, "amount", [&](ReadContext& amount) {
            if (!amount.Value().is_number()) return amount.Expected("the reward's amount, a number 0 or more");
            const double value = amount.Value().get<double>();
            if (!std::isfinite(value) || value < 0.0)
                return amount.Fail("expected a finite number >= 0, found " + ShortestNumber(value));
            reward.amount = value;
            return true;
        }))
        return false;
    return true;
}

// Words the refusal after SimulatedAdOutcomeApplies has said no; it tests nothing itself. Banners
// get the list of their outcomes, and other formats are told that the outcome belongs to the
// rewarded ones.
std::string ApplyProblem(Kind kind, AdFormat format)
{
    const std::string name(SimulatedAdOutcomeName(kind));
    if (format == AdFormat::Banner)
        return "\"" + name + "\" does not apply to banners (their outcomes: loaded, noFill, clicked)";
    return "\"" + name + "\" is for the rewarded formats (rewarded, rewardedInterstitial), not " +
           std::string(AdFormatName(format));
}

// Leaves kind as it was when the name is unknown, and reports the names that would have been
// accepted.
bool FindKind(ReadContext& context, const std::string& name, Kind& kind)
{
    for (Kind k : OUTCOME_KINDS)
        if (SimulatedAdOutcomeName(k) == name)
        {
            kind = k;
            return true;
        }
    return context.Fail(UnknownNameMessage("outcome", name, OutcomeNames()));
}

constexpr const char* OUTCOME_FORMS = "an outcome: \"loaded\", \"noFill\", \"showFailed\", \"clicked\", "
                                      "{\"noFill\": text}, {\"showFailed\": text}, {\"closeAfter\": seconds}, "
                                      "{\"skipped\": seconds} or {\"reward\": {\"type\": ..., \"amount\": ...}}";

// An outcome comes in two forms: a bare name, or an object whose single key is the name and whose
// value is the detail. The caller has already put the section's reward into the outcome, so the
// bare form and the other kinds leave that reward as it is.
bool ReadOutcome(ReadContext& context, AdFormat format, SimulatedAdOutcome& outcome)
{
    const LevelJson& json = context.Value();
    if (json.is_string())
    {
        const std::string& name = json.get_ref<const std::string&>();
        if (!FindKind(context, name, outcome.kind)) return false;
        switch (outcome.kind)
        {
        // These kinds mean nothing without their detail, so the bare name is refused with an
        // example of the object form. This happens before the format is checked: a bare
        // "closeAfter" for a banner is told about its seconds first.
        case Kind::CloseAfter:
        case Kind::Skipped: return context.Fail("\"" + name + "\" needs its seconds: {\"" + name + "\": 2}");
        case Kind::Reward: return context.Fail("\"reward\" needs the reward: {\"reward\": {\"type\": \"gems\", \"amount\": 2}}");
        // The bare form takes a default text, while the object form below must bring a text of its
        // own that is not empty.
        case Kind::NoFill: outcome.message = SimulatedAdOutcome::DEFAULT_NO_FILL; break;
        case Kind::ShowFailed: outcome.message = SimulatedAdOutcome::DEFAULT_SHOW_FAILED; break;
        case Kind::Loaded:
        case Kind::Clicked: break;
        }
        if (!SimulatedAdOutcomeApplies(outcome.kind, format)) return context.Fail(ApplyProblem(outcome.kind, format));
        return true;
    }
    if (!json.is_object()) return context.Expected(OUTCOME_FORMS);
    // Exactly one key is what makes json.begin() below valid and the outcome unambiguous. An empty
    // object is refused here as well, with "found 0 keys".
    if (json.size() != 1)
        return context.Fail("an outcome is an object of one key, such as {\"closeAfter\": 2}; found " +
                            std::to_string(json.size()) + " keys");
    const std::string name = json.begin().key();
    {
        // The braces end this PathStep before FailAt and AtMember are given the same key, so the
        // two steps for it do not overlap.
        PathStep at(context.State(), name);
        ReadContext key(context.State(), json.begin().value());
        if (!FindKind(key, name, outcome.kind)) return false;
    }
    // Checked before the value is read, so an outcome of the wrong format is reported as such even
    // when its value is malformed too.
    if (!SimulatedAdOutcomeApplies(outcome.kind, format)) return context.FailAt(name, ApplyProblem(outcome.kind, format));
    return AtMember(context.State(), json, name, [&](ReadContext& value) {
        switch (outcome.kind)
        {
        // The object form is refused for kinds without a detail, whatever the value: {"clicked":
        // true} has to be written "clicked".
        case Kind::Loaded:
        case Kind::Clicked: return value.Fail("\"" + name + "\" takes no value: write it as \"" + name + "\"");
        case Kind::NoFill:
        case Kind::ShowFailed:
            if (!value.Value().is_string()) return value.Expected("the error's text");
            outcome.message = value.Value().get<std::string>();
            if (outcome.message.empty()) return value.Fail("an error's text may not be empty");
            return true;
        case Kind::CloseAfter:
        case Kind::Skipped: return ReadSeconds(value, outcome.seconds);
        case Kind::Reward: return ReadReward(value, outcome.reward); // over the section's reward
        }
        return false;
    });
}

bool ReadOutcomes(ReadContext& context, SimulatedAdsSettings& settings)
{
    const LevelJson& json = context.Value();
    if (!json.is_object()) return context.Expected("an object of outcome lists by format, {\"rewarded\": [\"loaded\", \"noFill\"]}");
    ReadState& state = context.State();
    for (auto it = json.begin(); it != json.end(); ++it)
    {
        AdFormat format = AdFormat::Banner;
        // The unknown name is reported before a PathStep for it is opened, because FailAt is given
        // the key itself.
        if (!AdFormatFromName(it.key(), format))
            return context.FailAt(it.key(), UnknownNameMessage("ad format", it.key(), FormatNames()));
        PathStep at(state, it.key());
        ReadContext list(state, it.value());
        if (!it.value().is_array()) return list.Expected("an array of outcomes, [\"loaded\", {\"noFill\": \"No fill\"}]");
        // Filled on the side and moved into the settings once the whole list has been read, so a
        // bad entry leaves this format's former list in place. Formats read earlier in the loop
        // have already been replaced.
        std::vector<SimulatedAdOutcome> outcomes;
        outcomes.reserve(it.value().size());
        for (std::size_t i = 0; i < it.value().size(); ++i)
        {
            PathStep element(state, std::to_string(i));
            ReadContext entry(state, it.value()[i]);
            SimulatedAdOutcome outcome;
            // Each outcome starts with a copy of the section's reward. The copy is made now, so
            // settings.reward must be final before the outcomes are read.
            outcome.reward = settings.reward;
            if (!ReadOutcome(entry, format, outcome)) return false;
            outcomes.push_back(std::move(outcome));
        }
        // Replaces the format's list rather than adding to it. An empty array gives an empty list,
        // and a format that is not named keeps the list it had.
        settings.Outcomes(format) = std::move(outcomes);
    }
    return true;
}

} // namespace

// Every key is optional, and a missing one leaves the value that settings came in with. Callers
// therefore pass settings that already hold their defaults.
bool ReadAdsSdkSettings(ReadState& state, const LevelJson& json, SimulatedAdsSettings& settings)
{
    PathStep at(state, "adsSdk");
    ReadContext context(state, json);
    if (!json.is_object()) return context.Expected("an object of the simulated ads SDK's settings, {\"fillRate\": 0.8}");
    if (!CheckKnownKeys(context, ADS_KEYS)) return false;
    // A row ties a JSON key to the member it fills and picks the range check. With chance set, 1.5
    // is refused, as for fillRate; without it, 1.5 is accepted as seconds, as for loadLatency.
    struct Number
    {
        const char* key;
        double SimulatedAdsSettings::*member;
        bool chance;
    };
    constexpr Number NUMBERS[] = {
        {"initLatency", &SimulatedAdsSettings::initLatency, false}, {"loadLatency", &SimulatedAdsSettings::loadLatency, false},
        {"showLatency", &SimulatedAdsSettings::showLatency, false}, {"fillRate", &SimulatedAdsSettings::fillRate, true},
        {"openSeconds", &SimulatedAdsSettings::openSeconds, false}, {"clickChance", &SimulatedAdsSettings::clickChance, true},
    };
    for (const Number& n : NUMBERS)
        if (json.contains(n.key) && !AtMember(state, json, n.key, [&](ReadContext& value) {
                return n.chance ? ReadChance(value, settings.*n.member) : ReadSeconds(value, settings.*n.member);
            }))
            return false;
    // The reward first: outcomes that name no reward of their own start from it.
    if (json.contains("reward") &&
        !AtMember(state, json, "reward", [&](ReadContext& value) { return ReadReward(value, settings.reward); }))
        return false;
    if (json.contains("outcomes") &&
        !AtMember(state, json, "outcomes", [&](ReadContext& value) { return ReadOutcomes(value, settings); }))
        return false;
    return true;
}

namespace
{

// What the timeline's ad actions hold: the newest ad each format loaded, and the banner. Shared with
// the load callbacks, which hold it weakly: a completion after the service is gone is dropped.
struct TimelineAdSlots
{
    // Indexed by Index(format); null means that nothing is held. The banner's cell stays null,
    // because AdLoad keeps banners in the separate member below.
    std::array<std::shared_ptr<FullScreenAd>, AD_FORMAT_COUNT> ads;
    std::shared_ptr<BannerView> banner;
};

class TimelineAds
{
public:
    // The slots are created here and never replaced, so the actions dereference Slots() without a
    // null test. This object holds the only lasting strong reference: once it is destroyed, the
    // weak pointers in the load callbacks expire.
    TimelineAds() : m_Slots(std::make_shared<TimelineAdSlots>()) {}
    // Holders only: the ads are left to the SDK, which is going too (nothing is traced at teardown).
    ~TimelineAds() = default;
    const std::shared_ptr<TimelineAdSlots>& Slots() const { return m_Slots; }

private:
    std::shared_ptr<TimelineAdSlots> m_Slots;
};

// Relies on the AdFormat values running from 0 to AD_FORMAT_COUNT - 1, as the result indexes the
// ads array unchecked.
std::size_t Index(AdFormat format) { return static_cast<std::size_t>(format); }

// The %g format keeps the time short: 2.5 prints as 2.5 and 3.0 as 3. A full message reads
// "timeline at 2.5 s: adShow: no rewarded ad loaded by the timeline to show".
void Warn(Runtime& runtime, std::string_view action, double t, const std::string& what)
{
    char time[32];
    std::snprintf(time, sizeof time, "%g", t);
    runtime.GetLog().Warning("timeline at " + std::string(time) + " s: " + std::string(action) + ": " + what);
}

class AdsInitialize final : public TimelineAction
{
public:
    void Run(Runtime& runtime, double t) override
    {
        TraceTimeline(runtime, nullptr, TraceActions::AdsInitialize, t, {});
        runtime.Service<AdsSdkHost>().Sdk().Initialize({});
    }
};

class AdLoad final : public TimelineAction
{
public:
    AdLoad(AdFormat format, std::string unit) : m_Format(format), m_Unit(std::move(unit)) {}
    void Run(Runtime& runtime, double t) override
    {
        AdsSdk& sdk = runtime.Service<AdsSdkHost>().Sdk();
        // The test unit is looked up at run time, when the SDK can be asked for it, and the trace
        // below records the unit really used rather than an empty text.
        const std::string unit = m_Unit.empty() ? sdk.TestUnit(m_Format) : m_Unit;
        TraceTimeline(runtime, nullptr, TraceActions::AdLoad, t,
                      {{TraceActions::AdLoad.format, std::string(AdFormatName(m_Format))},
                       {TraceActions::AdLoad.unit, unit}});
        TimelineAdSlots& slots = *runtime.Service<TimelineAds>().Slots();
        if (m_Format == AdFormat::Banner)
        {
            // The first banner load creates the view and later ones reuse it until AdDestroy
            // empties the slot. Unit, size and position are passed at creation only.
            if (!slots.banner) slots.banner = sdk.CreateBanner(unit, AdSize::Banner(), BannerPosition::Bottom);
            slots.banner->LoadAd(AdRequest{});
            return;
        }
        const std::weak_ptr<TimelineAdSlots> weak = runtime.Service<TimelineAds>().Slots();
        // The callback copies the format instead of capturing this, so it does not depend on the
        // action still existing when the load completes. Until then the slot keeps its former
        // content, and an adShow that runs in between acts on that.
        sdk.Load(m_Format, unit, AdRequest{}, [weak, format = m_Format](std::shared_ptr<FullScreenAd> ad, const AdError*) {
            const std::shared_ptr<TimelineAdSlots> held = weak.lock();
            // A null ad means the load failed. The ad held before then stays in its slot and can
            // still be shown.
            if (!held || !ad) return;
            // The newest ad of a format replaces the one held before, which is released.
            std::shared_ptr<FullScreenAd>& slot = held->ads[Index(format)];
            // Destroyed before the assignment, which drops the slot's reference to the old ad.
            if (slot) slot->Destroy();
            slot = std::move(ad);
        });
    }

private:
    AdFormat m_Format;
    std::string m_Unit; // empty: the SDK's test unit
};

class AdShow final : public TimelineAction
{
public:
    explicit AdShow(AdFormat format) : m_Format(format) {}
    void Run(Runtime& runtime, double t) override
    {
        TimelineAdSlots& slots = *runtime.Service<TimelineAds>().Slots();
        const std::string format(AdFormatName(m_Format));
        const bool held = m_Format == AdFormat::Banner ? slots.banner != nullptr : slots.ads[Index(m_Format)] != nullptr;
        // Traced before the test below, so a show with nothing loaded is recorded too, with held
        // set to false.
        TraceTimeline(runtime, nullptr, TraceActions::AdShow, t,
                      {{TraceActions::AdShow.format, format}, {TraceActions::AdShow.held, held}});
        if (!held)
        {
            Warn(runtime, "adShow", t, "no " + format + " ad loaded by the timeline to show");
            return;
        }
        // Showing does not empty the slot: the ad stays held until a newer load replaces it or
        // adDestroy clears it. A full-screen ad must be given a reward callback, and the timeline
        // has no use for the reward, so that callback is empty.
        if (m_Format == AdFormat::Banner)
            slots.banner->Show();
        else
            slots.ads[Index(m_Format)]->Show([](const AdReward&) {});
    }

private:
    AdFormat m_Format;
};

class AdDestroy final : public TimelineAction
{
public:
    explicit AdDestroy(AdFormat format) : m_Format(format) {}
    void Run(Runtime& runtime, double t) override
    {
        TimelineAdSlots& slots = *runtime.Service<TimelineAds>().Slots();
        const std::string format(AdFormatName(m_Format));
        const bool held = m_Format == AdFormat::Banner ? slots.banner != nullptr : slots.ads[Index(m_Format)] != nullptr;
        TraceTimeline(runtime, nullptr, TraceActions::AdDestroy, t,
                      {{TraceActions::AdDestroy.format, format}, {TraceActions::AdDestroy.held, held}});
        // Destroying what is not there only leaves its trace; unlike adShow it gives no warning.
        if (!held) return;
        if (m_Format == AdFormat::Banner)
        {
            slots.banner->Destroy();
            // Emptying the slot is what lets the next banner load create a fresh view instead of
            // loading into the destroyed one.
            slots.banner.reset();
            return;
        }
        slots.ads[Index(m_Format)]->Destroy();
        slots.ads[Index(m_Format)].reset();
    }

private:
    AdFormat m_Format;
};

bool ReadFormat(ReadContext& context, AdFormat& format)
{
    // Tested separately so that a missing format gets a message of its own. The format has no
    // default: the Banner value the callers start from is overwritten on success and not used on
    // failure.
    if (!context.Value().contains("format")) return context.Fail("missing \"format\"");
    std::string name;
    if (!context.ReadMember("format", name)) return false;
    if (!AdFormatFromName(name, format))
        return context.FailAt("format", UnknownNameMessage("ad format", name, FormatNames()));
    return true;
}

} // namespace

// Each entry gives an action's name, the keys it takes and a function that builds it. Formats are
// resolved here, while the JSON is read, so a misspelt one fails then and Run works with a valid
// AdFormat.
void RegisterAdsTimelineActions(TypeRegistry& registry)
{
    TimelineActions& actions = registry.Timeline();
    actions.Add("adsInitialize", {}, [](ReadContext&, std::unique_ptr<TimelineAction>& action) {
        action = std::make_unique<AdsInitialize>();
        return true;
    });
    actions.Add("adLoad", {"format", "unit"}, [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
        AdFormat format = AdFormat::Banner;
        if (!ReadFormat(context, format)) return false;
        std::string unit;
        if (context.Value().contains("unit"))
        {
            if (!context.ReadMember("unit", unit)) return false;
            // An empty unit is refused because AdLoad uses the empty text to mean the SDK's test
            // unit; only leaving the key out may select that.
            if (unit.empty()) return context.FailAt("unit", "leave \"unit\" out for the SDK's test unit; it may not be empty");
        }
        action = std::make_unique<AdLoad>(format, std::move(unit));
        return true;
    });
    // Only the format is fixed here. Which ad is shown depends on what the slot holds when the
    // action runs, so an adLoad has to have completed by then.
    actions.Add("adShow", {"format"}, [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
        AdFormat format = AdFormat::Banner;
        if (!ReadFormat(context, format)) return false;
        action = std::make_unique<AdShow>(format);
        return true;
    });
    actions.Add("adDestroy", {"format"}, [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
        AdFormat format = AdFormat::Banner;
        if (!ReadFormat(context, format)) return false;
        action = std::make_unique<AdDestroy>(format);
        return true;
    });
}

} // namespace vigil
