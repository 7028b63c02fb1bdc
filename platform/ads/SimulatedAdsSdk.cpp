/*
 * Plays ads without a real SDK: each load gets a plan, from a script or random draws, and timers
 * turn it into callbacks. Calls on the SDK, a banner or an ad go to one shared core, which queues
 * a timer; at a frame's end the due timers are posted to the main thread queue, so a callback runs
 * at a later drain and not inside the call that caused it. The SDK owns the core and the ads and
 * banners hold it weakly, so once it is gone their calls raise nothing. The core also counts calls
 * and tracks what was not destroyed.
 */
#include "platform/ads/SimulatedAdsSdk.h"

#include "platform/runtime/MainThreadQueue.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vigil
{

// The message may be empty: Decide then puts DEFAULT_NO_FILL in its place.
SimulatedAdOutcome SimulatedAdOutcome::NoFill(std::string message)
{
    SimulatedAdOutcome o;
    o.kind = Kind::NoFill;
    o.message = std::move(message);
    return o;
}

// The load itself still succeeds; the failure comes only when the ad is shown. An empty message
// becomes DEFAULT_SHOW_FAILED in Decide.
SimulatedAdOutcome SimulatedAdOutcome::ShowFailed(std::string message)
{
    SimulatedAdOutcome o;
    o.kind = Kind::ShowFailed;
    o.message = std::move(message);
    return o;
}

SimulatedAdOutcome SimulatedAdOutcome::Clicked()
{
    SimulatedAdOutcome o;
    o.kind = Kind::Clicked;
    return o;
}

// The seconds are stored as given; Decide raises a negative value to 0, so -2 makes the ad close
// in the same frame end as it opens.
SimulatedAdOutcome SimulatedAdOutcome::CloseAfter(double seconds)
{
    SimulatedAdOutcome o;
    o.kind = Kind::CloseAfter;
    o.seconds = seconds;
    return o;
}

// Differs from CloseAfter in that Decide also turns the reward off, so a rewarded ad closes
// without paying.
SimulatedAdOutcome SimulatedAdOutcome::Skipped(double seconds)
{
    SimulatedAdOutcome o;
    o.kind = Kind::Skipped;
    o.seconds = seconds;
    return o;
}

// Replaces only what is paid; the open time stays that of the settings.
SimulatedAdOutcome SimulatedAdOutcome::Rewarding(AdReward reward)
{
    SimulatedAdOutcome o;
    o.kind = Kind::Reward;
    o.reward = std::move(reward);
    return o;
}

std::string_view SimulatedAdOutcomeName(SimulatedAdOutcome::Kind kind)
{
    using Kind = SimulatedAdOutcome::Kind;
    switch (kind)
    {
    case Kind::Loaded: return "loaded";
    case Kind::NoFill: return "noFill";
    case Kind::ShowFailed: return "showFailed";
    case Kind::Clicked: return "clicked";
    case Kind::CloseAfter: return "closeAfter";
    case Kind::Skipped: return "skipped";
    case Kind::Reward: return "reward";
    }
    return "unknown";
}

// A banner has no full-screen showing, so ShowFailed and CloseAfter do not apply to it, and
// Skipped and Reward need a format that pays. For example, CloseAfter applies to an interstitial
// but Skipped does not. Decide does not ask this: an outcome that does not apply only sets plan
// fields which that format does not read.
bool SimulatedAdOutcomeApplies(SimulatedAdOutcome::Kind kind, AdFormat format)
{
    using Kind = SimulatedAdOutcome::Kind;
    if (format == AdFormat::Banner)
        return kind == Kind::Loaded || kind == Kind::NoFill || kind == Kind::Clicked;
    if (kind == Kind::Skipped || kind == Kind::Reward)
        return IsRewardedFormat(format);
    return true;
}

namespace detail
{

namespace
{
// Times within this of a result's time count as having reached it (frame lengths add up inexactly).
constexpr double TIME_SLACK = 1e-9;
constexpr const char* EMPTY_UNIT = "empty ad unit id";
constexpr const char* BANNER_THROUGH_VIEW = "banner ads load through CreateBanner and the view's LoadAd";
constexpr const char* ALREADY_SHOWN = "the ad has already been shown";
constexpr const char* ANOTHER_SHOWING = "another full-screen ad is showing";

// Used unchecked as an index into the arrays of AD_FORMAT_COUNT entries, so the enum must stay
// numbered from 0 without gaps and the count must grow with it.
std::size_t Index(AdFormat format) { return static_cast<std::size_t>(format); }
} // namespace

// What one ad (or one banner load) will do, settled when it was asked for.
struct AdPlan
{
    // The defaults describe a load that succeeds, with no click, no reward and no open time;
    // Decide then sets what differs.
    bool filled = true;
    std::string loadError;
    bool showFails = false;
    std::string showError;
    bool clicks = false;
    // Time from opened to closed, counted after the show latency; a click falls halfway through
    // it.
    double openSeconds = 0.0;
    bool rewards = false;
    AdReward reward;
};

// Which ad a call or a callback is about, for the trace.
struct AdKey
{
    AdFormat format = AdFormat::Banner;
    std::string unit;
    // Unique within one core. Trace records carry it, and the core uses it to find the entry in
    // `made` and the ad that is showing.
    std::int64_t id = 0;
};

// State shared by the SDK object and everything it makes. It must be owned by a shared_ptr, since
// Deliver and Load take weak references from it.
struct SimulatedAdsCore : std::enable_shared_from_this<SimulatedAdsCore>
{
    using Delivery = std::function<void(SimulatedAdsCore&)>;

    SimulatedAdsCore(Runtime& runtime_, SimulatedAdsSettings settings_)
        : runtime(runtime_), poster(runtime_.GetMainThread().Poster()), settings(std::move(settings_))
    {
        // The listener holds a raw `this`, which is why the core cannot be copied and why the
        // destructor must remove it. The runtime has to outlive the core for that removal.
        frameEnd = runtime.EventAfterFrame.Add([this] { OnFrameEnd(); });
    }
    SimulatedAdsCore(const SimulatedAdsCore&) = delete;
    SimulatedAdsCore& operator=(const SimulatedAdsCore&) = delete;
    ~SimulatedAdsCore() { runtime.EventAfterFrame.Remove(frameEnd); }

    double Now() const { return runtime.GetTime().GetUnscaledTime(); }

    // Runs `delivery` on the main thread at the next drain, if this core still lives then.
    void Deliver(Delivery delivery)
    {
        // The queued task holds the core weakly, so destroying the SDK drops what is still queued.
        // The lock then keeps the core alive while the delivery runs, even if a handler destroys
        // the SDK in it.
        poster.Post([weak = weak_from_this(), delivery = std::move(delivery)] {
            if (const std::shared_ptr<SimulatedAdsCore> core = weak.lock())
                delivery(*core);
        });
    }
    // Delivers it once `delay` unscaled seconds have passed (see OnFrameEnd); a delay that is not a
    // number, or below 0, counts as 0.
    void Schedule(double delay, Delivery delivery)
    {
        // Written as a negation so that NaN, which fails every comparison, also becomes 0.
        if (!(delay > 0.0))
            delay = 0.0;
        // The order number rises with each call and settles ties between timers due at the same
        // time.
        timers.push_back({Now() + delay, nextTimer++, std::move(delivery)});
    }
    // At the end of each frame the results whose time has come are posted, earliest first.
    void OnFrameEnd()
    {
        if (timers.empty())
            return;
        const double now = Now();
        // Due timers leave the list before any is posted, so each is delivered once and
        // PendingCount no longer includes it.
        std::vector<Timer> due;
        for (auto it = timers.begin(); it != timers.end();)
        {
            // Ten frames of 0.1 add up to 0.9999999999999999; the slack lets a result due at 1.0
            // go out then instead of a frame later.
            if (it->due <= now + TIME_SLACK)
            {
                due.push_back(std::move(*it));
                it = timers.erase(it);
            }
            else
                ++it;
        }
        // Equal times fall back to the order of scheduling. An ad with an open time of 0 thus
        // still reports opened, then clicked, then closed.
        std::sort(due.begin(), due.end(),
                  [](const Timer& a, const Timer& b) { return a.due < b.due || (a.due == b.due && a.order < b.order); });
        for (Timer& timer : due)
            Deliver(std::move(timer.delivery));
    }

    // Takes from the runtime's own generator, so each call shifts the numbers that other users of
    // it get next.
    double Draw() { return runtime.GetRandom().Range(0.0, 1.0); }

    // The plan of the next load of `format` for `unit`: the script's next outcome, else the dice.
    AdPlan Decide(AdFormat format, const std::string& unit)
    {
        AdPlan plan;
        plan.openSeconds = settings.openSeconds;
        // Rewarded formats pay unless a Skipped outcome turns this off below.
        plan.rewards = IsRewardedFormat(format);
        plan.reward = settings.reward;
        // Comes before the script is read, so a load with an empty unit fails without using up an
        // outcome or a random draw.
        if (unit.empty())
        {
            plan.filled = false;
            plan.loadError = EMPTY_UNIT;
            return plan;
        }
        const std::vector<SimulatedAdOutcome>& script = settings.Outcomes(format);
        // A reference, so that the increment below moves this format's position in the script; the
        // other formats keep theirs.
        std::size_t& next = scriptNext[Index(format)];
        if (next < script.size())
        {
            using Kind = SimulatedAdOutcome::Kind;
            // A scripted load returns without rolling the dice, so Loaded means filled and not
            // clicked whatever the rates are. With a script of NoFill then Clicked, the first load
            // fails, the second is clicked and the third uses the dice.
            const SimulatedAdOutcome& outcome = script[next++];
            switch (outcome.kind)
            {
            case Kind::Loaded: break;
            case Kind::NoFill:
                plan.filled = false;
                plan.loadError = outcome.message.empty() ? SimulatedAdOutcome::DEFAULT_NO_FILL : outcome.message;
                break;
            case Kind::ShowFailed:
                plan.showFails = true;
                plan.showError = outcome.message.empty() ? SimulatedAdOutcome::DEFAULT_SHOW_FAILED : outcome.message;
                break;
            case Kind::Clicked: plan.clicks = true; break;
            case Kind::CloseAfter: plan.openSeconds = std::max(outcome.seconds, 0.0); break;
            case Kind::Skipped:
                plan.openSeconds = std::max(outcome.seconds, 0.0);
                plan.rewards = false;
                break;
            case Kind::Reward: plan.reward = outcome.reward; break;
            }
            return plan;
        }
        const double fill = settings.fillRate;
        // Draws only when the rate lies strictly between 0 and 1; a rate of 1 or 0 is certain and
        // leaves the generator untouched. With 0.7, a draw of 0.65 fills and one of 0.8 does not.
        plan.filled = fill >= 1.0 || (fill > 0.0 && Draw() < fill);
        if (!plan.filled)
        {
            plan.loadError = SimulatedAdOutcome::DEFAULT_NO_FILL;
            return plan;
        }
        const double click = settings.clickChance;
        // Same rule as the fill rate. An unfilled load has returned already and makes no click
        // draw.
        plan.clicks = click >= 1.0 || (click > 0.0 && Draw() < click);
        return plan;
    }

    // Records what the game asked of the SDK, where TraceCallback records what the SDK answered. A
    // null key leaves out the ad's fields, as for initialize, which concerns no single ad.
    void TraceCall(std::string_view call, const AdKey* key)
    {
        Trace* trace = Tracing(runtime);
        if (trace == nullptr)
            return;
        std::vector<TraceField> fields{{TraceEvents::AdsSdkCall.call, std::string(call)}};
        if (key != nullptr)
        {
            fields.push_back({TraceEvents::AdsSdkCall.format, std::string(AdFormatName(key->format))});
            fields.push_back({TraceEvents::AdsSdkCall.unit, key->unit});
            fields.push_back({TraceEvents::AdsSdkCall.ad, key->id});
        }
        trace->Record(nullptr, TraceEvents::AdsSdkCall, fields);
    }
    void TraceCallback(std::string_view callback, const AdKey* key, std::initializer_list<TraceField> extra = {})
    {
        Trace* trace = Tracing(runtime);
        if (trace == nullptr)
            return;
        std::vector<TraceField> fields{{TraceEvents::AdsSdkCallback.callback, std::string(callback)}};
        if (key != nullptr)
        {
            fields.push_back({TraceEvents::AdsSdkCallback.format, std::string(AdFormatName(key->format))});
            fields.push_back({TraceEvents::AdsSdkCallback.unit, key->unit});
            fields.push_back({TraceEvents::AdsSdkCallback.ad, key->id});
        }
        // Details of the one callback, such as a message or a reward, follow the common fields.
        fields.insert(fields.end(), extra.begin(), extra.end());
        trace->Record(nullptr, TraceEvents::AdsSdkCallback, fields);
    }

    // Keeps only a weak reference, so being tracked does not keep an object alive. An entry stays
    // until Forget, which is how an object released without Destroy can be counted as leaked.
    void Remember(const std::shared_ptr<const void>& object, AdFormat format, std::int64_t id)
    {
        made.push_back({object, format, id});
    }
    void Forget(std::int64_t id)
    {
        std::erase_if(made, [id](const Made& m) { return m.id == id; });
    }
    // A full-screen ad's showing ends: another may show from now on.
    void EndShowing(std::int64_t id)
    {
        // The comparison matters for late timers: if ad 3 is destroyed while open and ad 4 is then
        // shown, the closing timer of ad 3 must not end the showing of ad 4.
        if (showing == id)
            showing = 0;
    }

    struct Timer
    {
        // In unscaled seconds on the clock of Now(), not a remaining delay.
        double due;
        std::uint64_t order;
        Delivery delivery;
    };
    struct Made
    {
        // Expired while the entry is still here means the last holder let go without calling
        // Destroy.
        std::weak_ptr<const void> object;
        AdFormat format;
        std::int64_t id;
    };

    Runtime& runtime;
    MainThreadPoster poster;
    SimulatedAdsSettings settings;
    EventConnection frameEnd = 0;
    std::array<std::size_t, AD_FORMAT_COUNT> scriptNext{}; // the next scripted outcome of each format
    std::vector<Timer> timers;
    std::uint64_t nextTimer = 0;
    // Starts at 1 because `showing` uses 0 for no ad.
    std::int64_t nextId = 1;
    std::int64_t showing = 0; // the full-screen ad between its Show and its end, 0 for none
    std::vector<Made> made;   // live: made and not destroyed
    int initializeCount = 0;
    bool initialized = false;
    // These three are raised even when no trace is recorded. Loads and shows count calls, refused
    // ones included; rewards count ads that paid, with or without a reward callback.
    std::array<int, AD_FORMAT_COUNT> loads{};
    std::array<int, AD_FORMAT_COUNT> shows{};
    std::array<int, AD_FORMAT_COUNT> rewards{};
};

namespace
{

// An ad that can be shown once, following the plan fixed when its load was requested. Timers refer
// to it weakly, so an ad that is released or destroyed raises nothing more.
class SimulatedFullScreenAd final : public FullScreenAd, public std::enable_shared_from_this<SimulatedFullScreenAd>
{
public:
    SimulatedFullScreenAd(std::weak_ptr<SimulatedAdsCore> core, AdKey key, AdPlan plan)
        : m_Core(std::move(core)), m_Key(std::move(key)), m_Plan(std::move(plan))
    {
    }

    AdFormat Format() const override { return m_Key.format; }
    // Turns false for good once a Show is accepted, even if that showing then fails.
    bool CanShowAd() const override { return !m_Shown && !m_Destroyed && !m_Core.expired(); }

    void Show(std::function<void(const AdReward&)> onReward) override
    {
        const std::shared_ptr<SimulatedAdsCore> core = m_Core.lock();
        if (!core)
            return;
        core->TraceCall(TraceEvents::AdsSdkCall.calls.show, &m_Key);
        ++core->shows[Index(m_Key.format)];
        if (m_Destroyed)
            return;
        const std::weak_ptr<SimulatedFullScreenAd> self = weak_from_this();
        if (m_Shown || core->showing != 0)
        {
            // A refusal is posted directly, without the show latency, and is still not raised
            // inside Show. When another ad was in the way m_Shown stays false, so this one can be
            // shown later.
            core->Deliver([self, problem = std::string(m_Shown ? ALREADY_SHOWN : ANOTHER_SHOWING)](SimulatedAdsCore& c) {
                if (const auto ad = Alive(self))
                    ad->RaiseFailed(c, problem);
            });
            return;
        }
        m_Shown = true;
        m_OnReward = std::move(onReward);
        // Taken at the call and not at the opening, so a second ad shown during the latency is
        // refused too.
        core->showing = m_Key.id;
        const double opens = core->settings.showLatency;
        const std::int64_t id = m_Key.id;
        if (m_Plan.showFails)
        {
            // The slot is freed before the event, so a handler may show another ad at once. The
            // failed ad itself stays marked as shown.
            core->Schedule(opens, [self, id](SimulatedAdsCore& c) {
                c.EndShowing(id);
                if (const auto ad = Alive(self))
                    ad->RaiseFailed(c, ad->m_Plan.showError);
            });
            return;
        }
        core->Schedule(opens, [self](SimulatedAdsCore& c) {
            if (const auto ad = Alive(self))
            {
                c.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.opened, &ad->m_Key);
                ad->OnAdFullScreenContentOpened.Raise();
            }
        });
        // With a show latency of 0.5 and an open time of 4, the ad opens at 0.5, is clicked at 2.5
        // and closes at 4.5 seconds after Show.
        if (m_Plan.clicks)
            core->Schedule(opens + m_Plan.openSeconds / 2.0, [self](SimulatedAdsCore& c) {
                if (const auto ad = Alive(self))
                {
                    c.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.clicked, &ad->m_Key);
                    ad->OnAdClicked.Raise();
                }
            });
        core->Schedule(opens + m_Plan.openSeconds, [self, id](SimulatedAdsCore& c) {
            // Done whether or not the ad still lives: if its holder let go of it without Destroy,
            // the slot would otherwise stay taken and block later ads.
            c.EndShowing(id);
            if (const auto ad = Alive(self))
                ad->Close(c);
        });
    }

    // May be called again, or after the SDK is gone; repeats are traced while the core lives but
    // change nothing else.
    void Destroy() override
    {
        const std::shared_ptr<SimulatedAdsCore> core = m_Core.lock();
        if (core)
            core->TraceCall(TraceEvents::AdsSdkCall.calls.destroy, &m_Key);
        if (m_Destroyed)
            return;
        m_Destroyed = true;
        // Lets go of whatever the callback captured, and no reward can be paid from here on.
        m_OnReward = nullptr;
        if (core)
        {
            core->Forget(m_Key.id);
            // Destroying an open ad frees the slot at once, without waiting for its closing timer.
            core->EndShowing(m_Key.id);
        }
    }

private:
    // The ad behind `self` while it is held and not destroyed.
    static std::shared_ptr<SimulatedFullScreenAd> Alive(const std::weak_ptr<SimulatedFullScreenAd>& self)
    {
        // The returned reference also keeps the ad alive while the caller raises events on it.
        std::shared_ptr<SimulatedFullScreenAd> ad = self.lock();
        return ad && !ad->m_Destroyed ? ad : nullptr;
    }

    void RaiseFailed(SimulatedAdsCore& core, const std::string& message)
    {
        core.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.showFailed, &m_Key,
                           {{TraceEvents::AdsSdkCallback.message, message}});
        const AdError error{message};
        OnAdFullScreenContentFailed.Raise(error);
    }

    // The end of its open time: the reward first (rewarded formats), then closed.
    void Close(SimulatedAdsCore& core)
    {
        // Held while its listeners run, which may drop the last reference to it.
        const std::shared_ptr<SimulatedFullScreenAd> keep = shared_from_this();
        if (m_Plan.rewards && IsRewardedFormat(m_Key.format))
        {
            core.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.reward, &m_Key,
                               {{TraceEvents::AdsSdkCallback.type, m_Plan.reward.type},
                                {TraceEvents::AdsSdkCallback.amount, m_Plan.reward.amount}});
            ++core.rewards[Index(m_Key.format)];
            // Moved to a local first, because the callback may call Destroy, which clears
            // m_OnReward; the running function must not be destroyed under itself.
            const std::function<void(const AdReward&)> onReward = std::move(m_OnReward);
            m_OnReward = nullptr;
            if (onReward)
                onReward(m_Plan.reward);
            // The reward callback may have destroyed the ad, and then closed must not follow.
            if (m_Destroyed)
                return;
        }
        core.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.closed, &m_Key);
        OnAdFullScreenContentClosed.Raise();
    }

    std::weak_ptr<SimulatedAdsCore> m_Core;
    AdKey m_Key;
    AdPlan m_Plan;
    std::function<void(const AdReward&)> m_OnReward;
    bool m_Shown = false;
    bool m_Destroyed = false;
};

// A banner that can load many times, each load with its own plan. Unlike a full-screen ad it
// exists from creation, before anything is loaded, and it does not take the showing slot.
class SimulatedBannerView final : public BannerView, public std::enable_shared_from_this<SimulatedBannerView>
{
public:
    SimulatedBannerView(std::weak_ptr<SimulatedAdsCore> core, AdKey key, AdSize size, BannerPosition position)
        : m_Core(std::move(core)), m_Key(std::move(key)), m_Size(size), m_Position(position)
    {
    }

    AdSize Size() const { return m_Size; }
    BannerPosition Position() const { return m_Position; }

    void LoadAd(const AdRequest&) override
    {
        const std::shared_ptr<SimulatedAdsCore> core = m_Core.lock();
        if (!core)
            return;
        core->TraceCall(TraceEvents::AdsSdkCall.calls.load, &m_Key);
        ++core->loads[Index(AdFormat::Banner)];
        if (m_Destroyed)
            return;
        const std::weak_ptr<SimulatedBannerView> self = weak_from_this();
        // The outcome is decided now and delivered later, so a Configure in between does not
        // change it. Several pending loads complete independently.
        core->Schedule(core->settings.loadLatency,
                       [self, plan = core->Decide(AdFormat::Banner, m_Key.unit)](SimulatedAdsCore& c) {
                           if (const auto banner = Alive(self))
                               banner->CompleteLoad(c, plan);
                       });
    }

    void Show() override
    {
        const std::shared_ptr<SimulatedAdsCore> core = m_Core.lock();
        if (!core)
            return;
        core->TraceCall(TraceEvents::AdsSdkCall.calls.show, &m_Key);
        ++core->shows[Index(AdFormat::Banner)];
        if (m_Destroyed)
            return;
        m_Visible = true;
        MaybeClick(*core);
    }

    // A load or click still on a timer finds the banner destroyed through Alive and does nothing.
    void Destroy() override
    {
        const std::shared_ptr<SimulatedAdsCore> core = m_Core.lock();
        if (core)
            core->TraceCall(TraceEvents::AdsSdkCall.calls.destroy, &m_Key);
        if (m_Destroyed)
            return;
        m_Destroyed = true;
        if (core)
            core->Forget(m_Key.id);
    }

private:
    static std::shared_ptr<SimulatedBannerView> Alive(const std::weak_ptr<SimulatedBannerView>& self)
    {
        std::shared_ptr<SimulatedBannerView> banner = self.lock();
        return banner && !banner->m_Destroyed ? banner : nullptr;
    }

    void CompleteLoad(SimulatedAdsCore& core, const AdPlan& plan)
    {
        const std::shared_ptr<SimulatedBannerView> keep = shared_from_this();
        if (!plan.filled)
        {
            // A refresh that fails leaves the ad it had.
            core.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.loadFailed, &m_Key,
                               {{TraceEvents::AdsSdkCallback.message, plan.loadError}});
            const AdError error{plan.loadError};
            OnBannerAdLoadFailed.Raise(error);
            return;
        }
        // The state is set before the event so that a Show called from the handler sees the new
        // ad. Resetting m_ClickPlanned lets each filled load be clicked once.
        m_Loaded = true;
        m_Clicks = plan.clicks;
        m_ClickPlanned = false;
        core.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.loaded, &m_Key);
        OnBannerAdLoaded.Raise();
        // Comes after the handlers, which may have destroyed the banner or planned the click
        // already through Show; MaybeClick checks for both.
        MaybeClick(core);
    }

    // A banner whose ad clicks is clicked once, half an open time after it is both loaded and visible.
    void MaybeClick(SimulatedAdsCore& core)
    {
        if (m_Destroyed || !m_Loaded || !m_Visible || !m_Clicks || m_ClickPlanned)
            return;
        m_ClickPlanned = true;
        // Uses the open time in the settings at this moment, not the plan's; 4 seconds there gives
        // a click after 2.
        core.Schedule(core.settings.openSeconds / 2.0, [self = weak_from_this()](SimulatedAdsCore& c) {
            if (const auto banner = Alive(self))
            {
                c.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.clicked, &banner->m_Key);
                banner->OnAdClicked.Raise();
            }
        });
    }

    std::weak_ptr<SimulatedAdsCore> m_Core;
    AdKey m_Key;
    AdSize m_Size;
    BannerPosition m_Position;
    bool m_Destroyed = false;
    bool m_Visible = true; // a banner view is on the screen from its creation, as on a phone
    bool m_Loaded = false;
    bool m_Clicks = false;
    bool m_ClickPlanned = false;
};

} // namespace
} // namespace detail

using detail::AdKey;
using detail::AdPlan;
using detail::SimulatedAdsCore;

SimulatedAdsSdk::SimulatedAdsSdk(Runtime& runtime, SimulatedAdsSettings settings)
    : m_Core(std::make_shared<SimulatedAdsCore>(runtime, std::move(settings)))
{
}

SimulatedAdsSdk::~SimulatedAdsSdk() = default;

// Each call is counted and gets its own completion. Loads do not check for it, so they work before
// initialization too.
void SimulatedAdsSdk::Initialize(std::function<void(const InitializationStatus&)> onComplete)
{
    SimulatedAdsCore& core = *m_Core;
    core.TraceCall(TraceEvents::AdsSdkCall.calls.initialize, nullptr);
    ++core.initializeCount;
    core.Schedule(core.settings.initLatency, [onComplete = std::move(onComplete)](SimulatedAdsCore& c) {
        // Set before the callback runs, so IsInitialized is already true inside it.
        c.initialized = true;
        c.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.initialized, nullptr);
        if (onComplete)
            onComplete(InitializationStatus{});
    });
}

std::shared_ptr<BannerView> SimulatedAdsSdk::CreateBanner(const std::string& unitId, AdSize size, BannerPosition position)
{
    SimulatedAdsCore& core = *m_Core;
    AdKey key{AdFormat::Banner, unitId, core.nextId++};
    core.TraceCall(TraceEvents::AdsSdkCall.calls.createBanner, &key);
    auto banner = std::make_shared<detail::SimulatedBannerView>(m_Core, std::move(key), size, position);
    // The key was moved into the banner above, so its id is worked out again: nextId is one past
    // it.
    core.Remember(banner, AdFormat::Banner, core.nextId - 1);
    return banner;
}

// Fixes the plan at once but makes the ad only when the latency has passed. Every call uses up an
// id, so a failed load leaves a gap among the ids of live ads.
void SimulatedAdsSdk::Load(AdFormat format, const std::string& unitId, const AdRequest&, LoadCallback onComplete)
{
    SimulatedAdsCore& core = *m_Core;
    AdKey key{format, unitId, core.nextId++};
    core.TraceCall(TraceEvents::AdsSdkCall.calls.load, &key);
    ++core.loads[detail::Index(format)];
    AdPlan plan;
    if (format == AdFormat::Banner)
    {
        // Fails through the normal completion path, without using a scripted banner outcome or a
        // draw; the call still counts as a banner load.
        plan.filled = false;
        plan.loadError = detail::BANNER_THROUGH_VIEW;
    }
    else
        plan = core.Decide(format, unitId);
    core.Schedule(core.settings.loadLatency, [key = std::move(key), plan = std::move(plan),
                                              onComplete = std::move(onComplete)](SimulatedAdsCore& c) {
        if (!plan.filled)
        {
            c.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.loadFailed, &key,
                            {{TraceEvents::AdsSdkCallback.message, plan.loadError}});
            // Lives only for the length of the callback, so a handler that needs the message later
            // has to copy it.
            const AdError error{plan.loadError};
            if (onComplete)
                onComplete(nullptr, &error);
            return;
        }
        auto ad = std::make_shared<detail::SimulatedFullScreenAd>(c.weak_from_this(), key, plan);
        // Tracked before the callback gets it. If the callback is empty or keeps no reference, the
        // ad is released undestroyed and counts as leaked.
        c.Remember(ad, key.format, key.id);
        c.TraceCallback(TraceEvents::AdsSdkCallback.callbacks.loaded, &key);
        if (onComplete)
            onComplete(std::move(ad), nullptr);
    });
}

std::string SimulatedAdsSdk::TestUnit(AdFormat format) const
{
    switch (format)
    {
    case AdFormat::Banner: return SimulatedTestUnits::BANNER;
    case AdFormat::Interstitial: return SimulatedTestUnits::INTERSTITIAL;
    case AdFormat::Rewarded: return SimulatedTestUnits::REWARDED;
    case AdFormat::RewardedInterstitial: return SimulatedTestUnits::REWARDED_INTERSTITIAL;
    case AdFormat::AppOpen: return SimulatedTestUnits::APP_OPEN;
    }
    return {};
}

// Acts on what is decided or scheduled from now on. Plans already made, running timers, counts and
// live ads stay as they are.
void SimulatedAdsSdk::Configure(SimulatedAdsSettings settings)
{
    m_Core->settings = std::move(settings);
    // Each format starts again at the first outcome of the new script.
    m_Core->scriptNext = {};
}

// Refers to the core's own settings, so the contents change with the next Configure.
const SimulatedAdsSettings& SimulatedAdsSdk::Settings() const { return m_Core->settings; }

// Counts full-screen ads that were delivered and not destroyed, including leaked ones; loads still
// pending are not in it.
int SimulatedAdsSdk::LiveAdCount() const
{
    return static_cast<int>(std::count_if(m_Core->made.begin(), m_Core->made.end(),
                                          [](const SimulatedAdsCore::Made& m) { return m.format != AdFormat::Banner; }));
}

int SimulatedAdsSdk::LiveAdCount(AdFormat format) const
{
    return static_cast<int>(std::count_if(m_Core->made.begin(), m_Core->made.end(),
                                          [format](const SimulatedAdsCore::Made& m) { return m.format == format; }));
}

int SimulatedAdsSdk::LiveBannerCount() const { return LiveAdCount(AdFormat::Banner); }

// A subset of LiveAdCount: nobody holds these ads any more, so Destroy can no longer be called on
// them.
int SimulatedAdsSdk::LeakedAdCount() const
{
    return static_cast<int>(std::count_if(m_Core->made.begin(), m_Core->made.end(), [](const SimulatedAdsCore::Made& m) {
        return m.format != AdFormat::Banner && m.object.expired();
    }));
}

int SimulatedAdsSdk::LeakedBannerCount() const
{
    return static_cast<int>(std::count_if(m_Core->made.begin(), m_Core->made.end(), [](const SimulatedAdsCore::Made& m) {
        return m.format == AdFormat::Banner && m.object.expired();
    }));
}

// Counts calls, while IsInitialized waits for the first completion to be delivered.
int SimulatedAdsSdk::InitializeCount() const { return m_Core->initializeCount; }
bool SimulatedAdsSdk::IsInitialized() const { return m_Core->initialized; }
int SimulatedAdsSdk::LoadCount(AdFormat format) const { return m_Core->loads[detail::Index(format)]; }
int SimulatedAdsSdk::ShowCount(AdFormat format) const { return m_Core->shows[detail::Index(format)]; }
int SimulatedAdsSdk::RewardCount(AdFormat format) const { return m_Core->rewards[detail::Index(format)]; }
// Covers results still waiting for their time, not those already posted to the main thread queue;
// 0 can therefore come just before a last callback.
std::size_t SimulatedAdsSdk::PendingCount() const { return m_Core->timers.size(); }

} // namespace vigil
