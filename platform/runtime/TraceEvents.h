#pragma once
// The trace's events in one table, shared by the reporters that record them and the tools that read
// them (the `vigil` command's timeline and picture). Each event lists its name, how the printed
// timeline shows it and every field it may carry, in the order they are recorded; an entry may leave
// a field out (a callback that names no ad) but never adds one or changes the order. The timeline's
// actions are recorded as the one event `Timeline` whose first field names the action; their own
// fields follow and are listed per action in TraceActions below.
//
// Everything here is constant-initialised: names are string_views of literals, so a call site pays
// nothing to use them and no order of static construction matters. Field members are named as they
// are recorded (`See.target` is "target"), except where that is a C++ keyword.
//
// A field is read and written by these members, never respelt: Trace::Record checks in debug builds
// that every field it is given is listed, and tests/apps/trace_table_test.cpp holds every golden trace
// to the table.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ranges>
#include <span>
#include <string_view>

namespace vigil
{

// How the printed timeline of `vigil run` shows an event; the --trace file holds every entry.
enum class TraceShow : std::uint8_t
{
    Ordinary,   // printed as it comes
    Frequent,   // comes about every frame: printed only with --all
    Continuous, // reported every physics step while it lasts: printed when a run starts, and an
                // "...Ended" line when it stops
};

struct TraceEventInfo
{
    constexpr explicit TraceEventInfo(std::string_view name, TraceShow how = TraceShow::Ordinary,
                                      std::span<const std::string_view> names = {}, std::string_view key = {},
                                      bool withAction = false)
        : event(name), show(how), fields(names), runKey(key), actionFields(withAction)
    {
    }

    std::string_view event; // the name recorded
    TraceShow show;
    std::span<const std::string_view> fields;
    // Continuous: the field whose value tells one run from another (whom a guard sees).
    std::string_view runKey;
    // The fields listed are always there, first; those after them are the action's named by the first.
    bool actionFields;
};

// An action of the level's timeline, as the `Timeline` event records it.
struct TraceActionInfo
{
    constexpr explicit TraceActionInfo(std::string_view name, std::span<const std::string_view> names = {})
        : action(name), fields(names)
    {
    }

    std::string_view action; // the value of the event's `do`
    std::span<const std::string_view> fields;
};

// Whether the names of `recorded` (through `nameOf`) are all in `listed`, in its order; any may be left out.
template <std::ranges::input_range Recorded, typename NameOf = std::identity>
constexpr bool InListedOrder(std::span<const std::string_view> listed, const Recorded& recorded,
                             NameOf nameOf = {})
{
    std::size_t next = 0;
    for (const auto& field : recorded)
    {
        const std::string_view name = std::invoke(nameOf, field);
        while (next < listed.size() && listed[next] != name)
            ++next;
        if (next == listed.size())
            return false;
        ++next;
    }
    return true;
}

namespace TraceEvents
{

// ---- perception/core -------------------------------------------------------------------------

struct TargetEvent : TraceEventInfo // a tracker made or dropped
{
    static constexpr std::string_view target = "target";
    static constexpr std::string_view FIELDS[] = {target};
    constexpr explicit TargetEvent(std::string_view n) : TraceEventInfo{n, TraceShow::Ordinary, FIELDS} {}
};
inline constexpr TargetEvent Track{"EventTrack"};
inline constexpr TargetEvent Untrack{"EventUntrack"};

struct AwarenessLevelEvent : TraceEventInfo
{
    static constexpr std::string_view target = "target", level = "level";
    static constexpr std::string_view FIELDS[] = {target, level};
    constexpr AwarenessLevelEvent() : TraceEventInfo{"EventChangeAwarenessLevel", TraceShow::Frequent, FIELDS} {}
};
inline constexpr AwarenessLevelEvent ChangeAwarenessLevel;

struct AwarenessStageEvent : TraceEventInfo
{
    static constexpr std::string_view target = "target", stage = "stage";
    static constexpr std::string_view FIELDS[] = {target, stage};
    constexpr AwarenessStageEvent() : TraceEventInfo{"EventChangeAwarenessStage", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr AwarenessStageEvent ChangeAwarenessStage;

struct NoticeEvidenceEvent : TraceEventInfo
{
    static constexpr std::string_view evidence = "evidence";
    static constexpr std::string_view FIELDS[] = {evidence};
    constexpr NoticeEvidenceEvent() : TraceEventInfo{"EventNoticeEvidence", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr NoticeEvidenceEvent NoticeEvidence;

struct RelayedEvent : TraceEventInfo // recorded on the perception told, naming the teller
{
    static constexpr std::string_view source = "source";
    static constexpr std::string_view FIELDS[] = {source};
    constexpr explicit RelayedEvent(std::string_view n) : TraceEventInfo{n, TraceShow::Ordinary, FIELDS} {}
};
inline constexpr RelayedEvent RelayedAwareness{"EventRelayedAwareness"};
inline constexpr RelayedEvent RelayedEvidence{"EventRelayedEvidence"};

// ---- perception/senses -----------------------------------------------------------------------

struct SenseEvent : TraceEventInfo // sight and feel, every physics step while they perceive a target
{
    static constexpr std::string_view target = "target", score = "score";
    static constexpr std::string_view FIELDS[] = {target, score};
    constexpr explicit SenseEvent(std::string_view n) : TraceEventInfo{n, TraceShow::Continuous, FIELDS, target} {}
};
inline constexpr SenseEvent See{"EventSee"};
inline constexpr SenseEvent Feel{"EventFeel"};

struct NoiseEvent : TraceEventInfo // a noise that reached a listener, and one it heard
{
    static constexpr std::string_view tag = "tag", intensity = "intensity";
    static constexpr std::string_view FIELDS[] = {tag, intensity};
    constexpr explicit NoiseEvent(std::string_view n) : TraceEventInfo{n, TraceShow::Ordinary, FIELDS} {}
};
inline constexpr NoiseEvent ReceiveNoise{"EventReceiveNoise"};
inline constexpr NoiseEvent HearNoise{"EventHearNoise"};

struct EmitNoiseEvent : TraceEventInfo // every noise made, footsteps included; world units
{
    static constexpr std::string_view tag = "tag", intensity = "intensity", radius = "radius";
    static constexpr std::string_view x = "x", y = "y", z = "z";
    static constexpr std::string_view FIELDS[] = {tag, intensity, radius, x, y, z};
    constexpr EmitNoiseEvent() : TraceEventInfo{"EmitNoise", TraceShow::Frequent, FIELDS} {}
};
inline constexpr EmitNoiseEvent EmitNoise;

struct SmellEvent : TraceEventInfo // `marker`: the scent's number in its tag's pool
{
    static constexpr std::string_view tag = "tag", intensity = "intensity", marker = "marker";
    static constexpr std::string_view FIELDS[] = {tag, intensity, marker};
    constexpr explicit SmellEvent(std::string_view n) : TraceEventInfo{n, TraceShow::Ordinary, FIELDS} {}
};
inline constexpr SmellEvent Smell{"EventSmell"};
inline constexpr SmellEvent SmellLost{"EventSmellLost"};

struct GlobalDinEvent : TraceEventInfo
{
    static constexpr std::string_view din = "din";
    static constexpr std::string_view FIELDS[] = {din};
    constexpr GlobalDinEvent() : TraceEventInfo{"EventChangeGlobalDin", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr GlobalDinEvent ChangeGlobalDin;

// Evidence tampered with, and its tampered state changed (either way).
inline constexpr TraceEventInfo Tamper{"EventTamper"};
struct EvidenceChangeEvent : TraceEventInfo
{
    static constexpr std::string_view tampered = "tampered";
    static constexpr std::string_view FIELDS[] = {tampered};
    constexpr EvidenceChangeEvent() : TraceEventInfo{"EventChange", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr EvidenceChangeEvent Change;

// ---- perception/ui ---------------------------------------------------------------------------

struct MeterChangeEvent : TraceEventInfo // `ratio` in hundredths
{
    static constexpr std::string_view section = "section", ratio = "ratio";
    static constexpr std::string_view FIELDS[] = {section, ratio};
    constexpr MeterChangeEvent() : TraceEventInfo{"EventMeterChange", TraceShow::Frequent, FIELDS} {}
};
inline constexpr MeterChangeEvent MeterChange;

struct IndicatorEvent : TraceEventInfo
{
    static constexpr std::string_view perception = "perception", stage = "stage";
    static constexpr std::string_view FIELDS[] = {perception, stage};
    constexpr explicit IndicatorEvent(std::string_view n) : TraceEventInfo{n, TraceShow::Ordinary, FIELDS} {}
};
inline constexpr IndicatorEvent IndicatorShow{"EventIndicatorShow"};
inline constexpr IndicatorEvent IndicatorStage{"EventIndicatorStage"};
struct IndicatorHideEvent : TraceEventInfo
{
    static constexpr std::string_view perception = "perception";
    static constexpr std::string_view FIELDS[] = {perception};
    constexpr IndicatorHideEvent() : TraceEventInfo{"EventIndicatorHide", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr IndicatorHideEvent IndicatorHide;

// ---- game ------------------------------------------------------------------------------------

struct ScreenshotEvent : TraceEventInfo // `file` relative to the data folder; pixels
{
    static constexpr std::string_view file = "file", width = "width", height = "height";
    static constexpr std::string_view FIELDS[] = {file, width, height};
    constexpr ScreenshotEvent() : TraceEventInfo{"EventScreenshot", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr ScreenshotEvent Screenshot;

struct MicrophoneLevelEvent : TraceEventInfo // decibels
{
    static constexpr std::string_view decibels = "decibels", threshold = "threshold", above = "above";
    static constexpr std::string_view FIELDS[] = {decibels, threshold, above};
    constexpr MicrophoneLevelEvent() : TraceEventInfo{"EventMicrophoneLevel", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr MicrophoneLevelEvent MicrophoneLevel;

struct TextEvent : TraceEventInfo // a text shown
{
    static constexpr std::string_view text = "text";
    static constexpr std::string_view FIELDS[] = {text};
    constexpr TextEvent() : TraceEventInfo{"EventText", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr TextEvent Text;

struct RayHitEvent : TraceEventInfo // a ray node's cast, from its start to where it stopped; world units
{
    static constexpr std::string_view node = "node", hit = "hit";
    static constexpr std::string_view fromX = "fromX", fromY = "fromY", fromZ = "fromZ", x = "x", y = "y", z = "z";
    static constexpr std::string_view FIELDS[] = {node, hit, fromX, fromY, fromZ, x, y, z};
    constexpr RayHitEvent() : TraceEventInfo{"RayHit", TraceShow::Frequent, FIELDS} {}
};
inline constexpr RayHitEvent RayHit;

struct StickEvent : TraceEventInfo // the joystick's value, each axis in [-1, 1]
{
    static constexpr std::string_view x = "x", y = "y";
    static constexpr std::string_view FIELDS[] = {x, y};
    constexpr StickEvent() : TraceEventInfo{"EventStick", TraceShow::Frequent, FIELDS} {}
};
inline constexpr StickEvent Stick;

struct RaycastLayerEvent : TraceEventInfo
{
    static constexpr std::string_view hit = "hit";
    static constexpr std::string_view FIELDS[] = {hit};
    constexpr RaycastLayerEvent() : TraceEventInfo{"EventRaycastLayer", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr RaycastLayerEvent RaycastLayer;

struct PrefWriteEvent : TraceEventInfo
{
    static constexpr std::string_view key = "key", value = "value";
    static constexpr std::string_view FIELDS[] = {key, value};
    constexpr PrefWriteEvent() : TraceEventInfo{"EventPrefWrite", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr PrefWriteEvent PrefWrite;

// ---- platform: runtime, app, device ----------------------------------------------------------

// A line of the runtime's log, recorded under its context object (none for a line about nobody in
// particular). A graph's debug message is one of them, under the graph's object.
struct LogEvent : TraceEventInfo
{
    static constexpr std::string_view level = "level", text = "text";
    static constexpr std::string_view FIELDS[] = {level, text};
    constexpr LogEvent() : TraceEventInfo{"Log", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr LogEvent Log;

struct FocusChangeEvent : TraceEventInfo
{
    static constexpr std::string_view focus = "focus";
    static constexpr std::string_view FIELDS[] = {focus};
    constexpr FocusChangeEvent() : TraceEventInfo{"EventFocusChange", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr FocusChangeEvent FocusChange;

struct ReachabilityEvent : TraceEventInfo
{
    static constexpr std::string_view reachability = "reachability";
    static constexpr std::string_view FIELDS[] = {reachability};
    constexpr ReachabilityEvent() : TraceEventInfo{"EventReachability", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr ReachabilityEvent Reachability;

struct FrameRateEvent : TraceEventInfo
{
    static constexpr std::string_view fps = "fps";
    static constexpr std::string_view FIELDS[] = {fps};
    constexpr FrameRateEvent() : TraceEventInfo{"EventFrameRate", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr FrameRateEvent FrameRate;

struct QualityLevelEvent : TraceEventInfo
{
    static constexpr std::string_view index = "index", name = "name";
    static constexpr std::string_view applyExpensiveChanges = "applyExpensiveChanges";
    static constexpr std::string_view FIELDS[] = {index, name, applyExpensiveChanges};
    constexpr QualityLevelEvent() : TraceEventInfo{"EventQualityLevel", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr QualityLevelEvent QualityLevel;

struct UrlOpenEvent : TraceEventInfo
{
    static constexpr std::string_view url = "url";
    static constexpr std::string_view FIELDS[] = {url};
    constexpr UrlOpenEvent() : TraceEventInfo{"UrlOpen", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr UrlOpenEvent UrlOpen;

// ---- platform: net ---------------------------------------------------------------------------

struct HttpRequestEvent : TraceEventInfo // a request made, and one cancelled
{
    static constexpr std::string_view url = "url", id = "id";
    static constexpr std::string_view FIELDS[] = {url, id};
    constexpr explicit HttpRequestEvent(std::string_view n) : TraceEventInfo{n, TraceShow::Ordinary, FIELDS} {}
};
inline constexpr HttpRequestEvent HttpRequest{"HttpRequest"};
inline constexpr HttpRequestEvent HttpCancel{"HttpCancel"};

struct HttpResponseEvent : TraceEventInfo
{
    static constexpr std::string_view url = "url", id = "id", status = "status", failure = "failure";
    static constexpr std::string_view error = "error", bytes = "bytes";
    static constexpr std::string_view FIELDS[] = {url, id, status, failure, error, bytes};
    constexpr HttpResponseEvent() : TraceEventInfo{"HttpResponse", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr HttpResponseEvent HttpResponse;

// ---- platform: ads ---------------------------------------------------------------------------

struct AdsSdkCalls
{
    std::string_view initialize = "initialize", createBanner = "createBanner", load = "load";
    std::string_view show = "show", destroy = "destroy";
};
struct AdsSdkCallbacks
{
    std::string_view initialized = "initialized", loaded = "loaded", loadFailed = "loadFailed";
    std::string_view opened = "opened", clicked = "clicked", reward = "reward", showFailed = "showFailed";
    std::string_view closed = "closed";
};

// A call of the game into the ads SDK; `format`, `unit` and `ad` only for calls about one ad.
struct AdsSdkCallEvent : TraceEventInfo
{
    static constexpr std::string_view call = "call", format = "format", unit = "unit", ad = "ad";
    static constexpr std::string_view FIELDS[] = {call, format, unit, ad};
    constexpr AdsSdkCallEvent() : TraceEventInfo{"AdsSdkCall", TraceShow::Ordinary, FIELDS} {}
    static constexpr AdsSdkCalls calls{}; // the values of `call`
};
inline constexpr AdsSdkCallEvent AdsSdkCall;

// A callback of the SDK; `message` for failures, `type` and `amount` for a reward.
struct AdsSdkCallbackEvent : TraceEventInfo
{
    static constexpr std::string_view callback = "callback", format = "format", unit = "unit", ad = "ad";
    static constexpr std::string_view message = "message", type = "type", amount = "amount";
    static constexpr std::string_view FIELDS[] = {callback, format, unit, ad, message, type, amount};
    constexpr AdsSdkCallbackEvent() : TraceEventInfo{"AdsSdkCallback", TraceShow::Ordinary, FIELDS} {}
    static constexpr AdsSdkCallbacks callbacks{}; // the values of `callback`
};
inline constexpr AdsSdkCallbackEvent AdsSdkCallback;

// ---- platform: ui, input, camera, render -----------------------------------------------------

inline constexpr TraceEventInfo Click{"EventClick"};
struct ToggleEvent : TraceEventInfo
{
    static constexpr std::string_view on = "on";
    static constexpr std::string_view FIELDS[] = {on};
    constexpr ToggleEvent() : TraceEventInfo{"EventToggle", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr ToggleEvent Toggle;

struct TouchEvent : TraceEventInfo // screen pixels
{
    static constexpr std::string_view finger = "finger", phase = "phase", x = "x", y = "y";
    static constexpr std::string_view FIELDS[] = {finger, phase, x, y};
    constexpr TouchEvent(std::string_view n, TraceShow s) : TraceEventInfo{n, s, FIELDS} {}
};
inline constexpr TouchEvent Touch{"EventTouch", TraceShow::Ordinary};
inline constexpr TouchEvent TouchMoved{"EventTouchMoved", TraceShow::Frequent};

struct KeyEvent : TraceEventInfo
{
    static constexpr std::string_view key = "key", down = "down";
    static constexpr std::string_view FIELDS[] = {key, down};
    constexpr KeyEvent() : TraceEventInfo{"EventKey", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr KeyEvent Key;

struct CursorEvent : TraceEventInfo
{
    static constexpr std::string_view locked = "locked", visible = "visible";
    static constexpr std::string_view FIELDS[] = {locked, visible};
    constexpr CursorEvent() : TraceEventInfo{"EventCursor", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr CursorEvent Cursor;

struct InputDeviceEvent : TraceEventInfo
{
    static constexpr std::string_view name = "name", kind = "kind", change = "change";
    static constexpr std::string_view FIELDS[] = {name, kind, change};
    constexpr InputDeviceEvent() : TraceEventInfo{"EventInputDevice", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr InputDeviceEvent InputDevice;

struct ShotRotateEvent : TraceEventInfo // degrees
{
    static constexpr std::string_view shot = "shot", pitch = "pitch", yaw = "yaw";
    static constexpr std::string_view FIELDS[] = {shot, pitch, yaw};
    constexpr ShotRotateEvent() : TraceEventInfo{"EventShotRotate", TraceShow::Frequent, FIELDS} {}
};
inline constexpr ShotRotateEvent ShotRotate;

struct SkyChangeEvent : TraceEventInfo
{
    static constexpr std::string_view material = "material", intensity = "intensity";
    static constexpr std::string_view FIELDS[] = {material, intensity};
    constexpr SkyChangeEvent() : TraceEventInfo{"EventSkyChange", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr SkyChangeEvent SkyChange;

// ---- platform: audio -------------------------------------------------------------------------

struct ListenerVolumeEvent : TraceEventInfo
{
    static constexpr std::string_view volume = "volume";
    static constexpr std::string_view FIELDS[] = {volume};
    constexpr ListenerVolumeEvent() : TraceEventInfo{"EventListenerVolume", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr ListenerVolumeEvent ListenerVolume;

struct MusicMuteEvent : TraceEventInfo
{
    static constexpr std::string_view muted = "muted";
    static constexpr std::string_view FIELDS[] = {muted};
    constexpr MusicMuteEvent() : TraceEventInfo{"EventMusicMute", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr MusicMuteEvent MusicMute;

struct MicrophoneInputEvent : TraceEventInfo // `frequency` (hertz) for a tone only
{
    static constexpr std::string_view kind = "kind", amplitude = "amplitude", frequency = "frequency";
    static constexpr std::string_view FIELDS[] = {kind, amplitude, frequency};
    constexpr MicrophoneInputEvent() : TraceEventInfo{"MicrophoneInput", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr MicrophoneInputEvent MicrophoneInput;

struct MicrophoneStartEvent : TraceEventInfo // `frequency`: samples a second
{
    static constexpr std::string_view device = "device", frequency = "frequency", loop = "loop";
    static constexpr std::string_view FIELDS[] = {device, frequency, loop};
    constexpr MicrophoneStartEvent() : TraceEventInfo{"MicrophoneStart", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr MicrophoneStartEvent MicrophoneStart;

struct MicrophoneEndEvent : TraceEventInfo
{
    static constexpr std::string_view device = "device";
    static constexpr std::string_view FIELDS[] = {device};
    constexpr MicrophoneEndEvent() : TraceEventInfo{"MicrophoneEnd", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr MicrophoneEndEvent MicrophoneEnd;

// ---- platform: physics, scripting ------------------------------------------------------------

struct TriggerEnterEvent : TraceEventInfo
{
    static constexpr std::string_view other = "other";
    static constexpr std::string_view FIELDS[] = {other};
    constexpr TriggerEnterEvent() : TraceEventInfo{"EventTriggerEnter", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr TriggerEnterEvent TriggerEnter;

struct GraphRunEvent : TraceEventInfo // a trigger's or sequence's graph run, on its target
{
    static constexpr std::string_view target = "target";
    static constexpr std::string_view FIELDS[] = {target};
    constexpr explicit GraphRunEvent(std::string_view n) : TraceEventInfo{n, TraceShow::Frequent, FIELDS} {}
};
inline constexpr GraphRunEvent TriggerRun{"TriggerRun"};
inline constexpr GraphRunEvent SequenceRun{"SequenceRun"};

// An object switched on or off, by a graph or by game code (not by the engine's own toggles, see
// SceneObject::SetActiveQuietly); a spot turned on or off.
struct ActiveEvent : TraceEventInfo
{
    static constexpr std::string_view active = "active";
    static constexpr std::string_view FIELDS[] = {active};
    constexpr explicit ActiveEvent(std::string_view n) : TraceEventInfo{n, TraceShow::Ordinary, FIELDS} {}
};
inline constexpr ActiveEvent ActiveChange{"EventActiveChange"};
inline constexpr ActiveEvent Spot{"EventSpot"};

struct MoveDirectionEvent : TraceEventInfo // the actor's steering, world units a second
{
    static constexpr std::string_view x = "x", z = "z", speed = "speed";
    static constexpr std::string_view FIELDS[] = {x, z, speed};
    constexpr MoveDirectionEvent() : TraceEventInfo{"EventMoveDirection", TraceShow::Frequent, FIELDS} {}
};
inline constexpr MoveDirectionEvent MoveDirection;

struct MoveOrderEvent : TraceEventInfo
{
    static constexpr std::string_view x = "x", y = "y", z = "z", priority = "priority";
    static constexpr std::string_view FIELDS[] = {x, y, z, priority};
    constexpr MoveOrderEvent() : TraceEventInfo{"EventMoveOrder", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr MoveOrderEvent MoveOrder;

struct MoveFailEvent : TraceEventInfo
{
    static constexpr std::string_view x = "x", y = "y", z = "z", reason = "reason";
    static constexpr std::string_view FIELDS[] = {x, y, z, reason};
    constexpr MoveFailEvent() : TraceEventInfo{"EventMoveFail", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr MoveFailEvent MoveFail;

inline constexpr TraceEventInfo Arrive{"EventArrive"};

struct AnimatorTriggerEvent : TraceEventInfo
{
    static constexpr std::string_view trigger = "trigger";
    static constexpr std::string_view FIELDS[] = {trigger};
    constexpr AnimatorTriggerEvent() : TraceEventInfo{"AnimatorTrigger", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr AnimatorTriggerEvent AnimatorTrigger;

struct AnimatorParameterEvent : TraceEventInfo
{
    static constexpr std::string_view parameter = "parameter", value = "value";
    static constexpr std::string_view FIELDS[] = {parameter, value};
    constexpr AnimatorParameterEvent() : TraceEventInfo{"AnimatorParameter", TraceShow::Frequent, FIELDS} {}
};
inline constexpr AnimatorParameterEvent AnimatorParameter;

// A store that changed a variable. `variable`: its name, "Global." before a global's; `value`: a
// number, true or false, a text, an object's name, a point or rotation (Euler degrees) "(x, y, z)"
// or a colour "(r, g, b, a)". A store made by per-frame work (a writer inside EveryFrameWrites,
// Trace.h: a timer counting down) comes every frame: it is an EventVariableTick.
struct VariableChangeEvent : TraceEventInfo
{
    static constexpr std::string_view variable = "variable", value = "value";
    static constexpr std::string_view FIELDS[] = {variable, value};
    constexpr VariableChangeEvent(std::string_view n, TraceShow s) : TraceEventInfo{n, s, FIELDS} {}
};
inline constexpr VariableChangeEvent VariableChange{"EventVariableChange", TraceShow::Ordinary};
inline constexpr VariableChangeEvent VariableTick{"EventVariableTick", TraceShow::Frequent};

struct ListChangeEvent : TraceEventInfo
{
    static constexpr std::string_view list = "list", items = "items";
    static constexpr std::string_view FIELDS[] = {list, items};
    constexpr ListChangeEvent() : TraceEventInfo{"EventListChange", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr ListChangeEvent ListChange;

struct QuestEvent : TraceEventInfo
{
    static constexpr std::string_view quest = "quest";
    static constexpr std::string_view FIELDS[] = {quest};
    constexpr explicit QuestEvent(std::string_view n) : TraceEventInfo{n, TraceShow::Ordinary, FIELDS} {}
};
inline constexpr QuestEvent QuestActivated{"EventQuestActivated"};
inline constexpr QuestEvent QuestDeactivated{"EventQuestDeactivated"};

struct TaskCompletedEvent : TraceEventInfo
{
    static constexpr std::string_view quest = "quest", task = "task";
    static constexpr std::string_view FIELDS[] = {quest, task};
    constexpr TaskCompletedEvent() : TraceEventInfo{"EventTaskCompleted", TraceShow::Ordinary, FIELDS} {}
};
inline constexpr TaskCompletedEvent TaskCompleted;

// ---- platform/level: the timeline --------------------------------------------------------------

// An action of the level's timeline run: `do` names it (TraceActions), `due` is the time the level
// gave it (unscaled seconds); the action's own fields follow.
struct TimelineEvent : TraceEventInfo
{
    static constexpr std::string_view action = "do", due = "due";
    static constexpr std::string_view FIELDS[] = {action, due};
    constexpr TimelineEvent() : TraceEventInfo{"Timeline", TraceShow::Ordinary, FIELDS, {}, true} {}
};
inline constexpr TimelineEvent Timeline;

// The printed timeline's line for a continuous event's run that stopped: the event's name and this,
// the run's key field, then when the run started and when it was last reported (seconds).
inline constexpr std::string_view ENDED_SUFFIX = "Ended";
inline constexpr std::string_view ENDED_SINCE = "since", ENDED_UNTIL = "until";

} // namespace TraceEvents

namespace TraceActions
{

// `gone`: the object the action names, when it is no longer there (the action then does nothing).
struct QuestAction : TraceActionInfo
{
    static constexpr std::string_view gone = "gone", quest = "quest";
    static constexpr std::string_view FIELDS[] = {gone, quest};
    constexpr explicit QuestAction(std::string_view n) : TraceActionInfo{n, FIELDS} {}
};
inline constexpr QuestAction ActivateQuest{"activateQuest"};
inline constexpr QuestAction DeactivateQuest{"deactivateQuest"};
struct CompleteTaskAction : TraceActionInfo
{
    static constexpr std::string_view gone = "gone", quest = "quest", task = "task";
    static constexpr std::string_view FIELDS[] = {gone, quest, task};
    constexpr CompleteTaskAction() : TraceActionInfo{"completeTask", FIELDS} {}
};
inline constexpr CompleteTaskAction CompleteTask;

struct SetSkyAction : TraceActionInfo
{
    static constexpr std::string_view material = "material", intensity = "intensity";
    static constexpr std::string_view FIELDS[] = {material, intensity};
    constexpr SetSkyAction() : TraceActionInfo{"setSky", FIELDS} {}
};
inline constexpr SetSkyAction SetSky;

struct SetFocusAction : TraceActionInfo
{
    static constexpr std::string_view focus = "focus";
    static constexpr std::string_view FIELDS[] = {focus};
    constexpr SetFocusAction() : TraceActionInfo{"setFocus", FIELDS} {}
};
inline constexpr SetFocusAction SetFocus;

// An answer with `status` and `bytes`, or a failure with `error`; `delay` in seconds.
struct SetHttpAnswerAction : TraceActionInfo
{
    static constexpr std::string_view url = "url", status = "status", bytes = "bytes";
    static constexpr std::string_view error = "error", delay = "delay";
    static constexpr std::string_view FIELDS[] = {url, status, bytes, error, delay};
    constexpr SetHttpAnswerAction() : TraceActionInfo{"setHttpAnswer", FIELDS} {}
};
inline constexpr SetHttpAnswerAction SetHttpAnswer;

struct HttpGetAction : TraceActionInfo
{
    static constexpr std::string_view url = "url";
    static constexpr std::string_view FIELDS[] = {url};
    constexpr HttpGetAction() : TraceActionInfo{"httpGet", FIELDS} {}
};
inline constexpr HttpGetAction HttpGet;

struct SetWallClockAction : TraceActionInfo
{
    static constexpr std::string_view seconds = "seconds";
    static constexpr std::string_view FIELDS[] = {seconds};
    constexpr SetWallClockAction() : TraceActionInfo{"setWallClock", FIELDS} {}
};
inline constexpr SetWallClockAction SetWallClock;

struct SetVariableAction : TraceActionInfo
{
    static constexpr std::string_view gone = "gone", name = "name", value = "value";
    static constexpr std::string_view FIELDS[] = {gone, name, value};
    constexpr SetVariableAction() : TraceActionInfo{"setVariable", FIELDS} {}
};
inline constexpr SetVariableAction SetVariable;

struct CallAction : TraceActionInfo // `args`: the values given, as text
{
    static constexpr std::string_view gone = "gone", component = "component", operation = "operation";
    static constexpr std::string_view args = "args";
    static constexpr std::string_view FIELDS[] = {gone, component, operation, args};
    constexpr CallAction() : TraceActionInfo{"call", FIELDS} {}
};
inline constexpr CallAction Call;

struct ClickAction : TraceActionInfo
{
    static constexpr std::string_view gone = "gone";
    static constexpr std::string_view FIELDS[] = {gone};
    constexpr ClickAction() : TraceActionInfo{"click", FIELDS} {}
};
inline constexpr ClickAction Click;

struct SetToggleAction : TraceActionInfo
{
    static constexpr std::string_view gone = "gone", on = "on";
    static constexpr std::string_view FIELDS[] = {gone, on};
    constexpr SetToggleAction() : TraceActionInfo{"setToggle", FIELDS} {}
};
inline constexpr SetToggleAction SetToggle;

struct SetSpotAction : TraceActionInfo
{
    static constexpr std::string_view gone = "gone", active = "active";
    static constexpr std::string_view FIELDS[] = {gone, active};
    constexpr SetSpotAction() : TraceActionInfo{"setSpot", FIELDS} {}
};
inline constexpr SetSpotAction SetSpot;

struct MicrophoneAction : TraceActionInfo
{
    static constexpr std::string_view kind = "kind", amplitude = "amplitude";
    static constexpr std::string_view FIELDS[] = {kind, amplitude};
    constexpr MicrophoneAction() : TraceActionInfo{"microphone", FIELDS} {}
};
inline constexpr MicrophoneAction Microphone;

inline constexpr TraceActionInfo AdsInitialize{"adsInitialize"};
struct AdLoadAction : TraceActionInfo
{
    static constexpr std::string_view format = "format", unit = "unit";
    static constexpr std::string_view FIELDS[] = {format, unit};
    constexpr AdLoadAction() : TraceActionInfo{"adLoad", FIELDS} {}
};
inline constexpr AdLoadAction AdLoad;
struct AdHeldAction : TraceActionInfo // `held`: how many loaded ads of the format the timeline holds
{
    static constexpr std::string_view format = "format", held = "held";
    static constexpr std::string_view FIELDS[] = {format, held};
    constexpr explicit AdHeldAction(std::string_view n) : TraceActionInfo{n, FIELDS} {}
};
inline constexpr AdHeldAction AdShow{"adShow"};
inline constexpr AdHeldAction AdDestroy{"adDestroy"};

struct TouchAction : TraceActionInfo // `duration` in seconds
{
    static constexpr std::string_view finger = "finger", points = "points", duration = "duration";
    static constexpr std::string_view FIELDS[] = {finger, points, duration};
    constexpr TouchAction() : TraceActionInfo{"touch", FIELDS} {}
};
inline constexpr TouchAction Touch;

struct KeyAction : TraceActionInfo
{
    static constexpr std::string_view key = "key", duration = "duration";
    static constexpr std::string_view FIELDS[] = {key, duration};
    constexpr KeyAction() : TraceActionInfo{"key", FIELDS} {}
};
inline constexpr KeyAction Key;

struct MouseAction : TraceActionInfo // no `button` for a move only
{
    static constexpr std::string_view button = "button", points = "points", duration = "duration";
    static constexpr std::string_view FIELDS[] = {button, points, duration};
    constexpr MouseAction() : TraceActionInfo{"mouse", FIELDS} {}
};
inline constexpr MouseAction Mouse;

struct DeviceAction : TraceActionInfo
{
    static constexpr std::string_view change = "change", kind = "kind", name = "name";
    static constexpr std::string_view FIELDS[] = {change, kind, name};
    constexpr DeviceAction() : TraceActionInfo{"device", FIELDS} {}
};
inline constexpr DeviceAction Device;

struct SetReachabilityAction : TraceActionInfo
{
    static constexpr std::string_view reachability = "reachability";
    static constexpr std::string_view FIELDS[] = {reachability};
    constexpr SetReachabilityAction() : TraceActionInfo{"setReachability", FIELDS} {}
};
inline constexpr SetReachabilityAction SetReachability;

inline constexpr TraceActionInfo CompleteLevel{"completeLevel"};

} // namespace TraceActions

// Every event and action of the library, each list sorted by name (checked below) for lookups by name.
inline constexpr const TraceEventInfo* ALL_TRACE_EVENTS[] = {
    &TraceEvents::AdsSdkCall,
    &TraceEvents::AdsSdkCallback,
    &TraceEvents::AnimatorParameter,
    &TraceEvents::AnimatorTrigger,
    &TraceEvents::EmitNoise,
    &TraceEvents::ActiveChange,
    &TraceEvents::Arrive,
    &TraceEvents::Change,
    &TraceEvents::ChangeAwarenessLevel,
    &TraceEvents::ChangeAwarenessStage,
    &TraceEvents::ChangeGlobalDin,
    &TraceEvents::Click,
    &TraceEvents::Cursor,
    &TraceEvents::Feel,
    &TraceEvents::FocusChange,
    &TraceEvents::FrameRate,
    &TraceEvents::HearNoise,
    &TraceEvents::IndicatorHide,
    &TraceEvents::IndicatorShow,
    &TraceEvents::IndicatorStage,
    &TraceEvents::InputDevice,
    &TraceEvents::Key,
    &TraceEvents::ListChange,
    &TraceEvents::ListenerVolume,
    &TraceEvents::MeterChange,
    &TraceEvents::MicrophoneLevel,
    &TraceEvents::MoveDirection,
    &TraceEvents::MoveFail,
    &TraceEvents::MoveOrder,
    &TraceEvents::MusicMute,
    &TraceEvents::NoticeEvidence,
    &TraceEvents::PrefWrite,
    &TraceEvents::QualityLevel,
    &TraceEvents::QuestActivated,
    &TraceEvents::QuestDeactivated,
    &TraceEvents::RaycastLayer,
    &TraceEvents::Reachability,
    &TraceEvents::ReceiveNoise,
    &TraceEvents::RelayedAwareness,
    &TraceEvents::RelayedEvidence,
    &TraceEvents::Screenshot,
    &TraceEvents::See,
    &TraceEvents::ShotRotate,
    &TraceEvents::SkyChange,
    &TraceEvents::Smell,
    &TraceEvents::SmellLost,
    &TraceEvents::Spot,
    &TraceEvents::Stick,
    &TraceEvents::Tamper,
    &TraceEvents::TaskCompleted,
    &TraceEvents::Text,
    &TraceEvents::Toggle,
    &TraceEvents::Touch,
    &TraceEvents::TouchMoved,
    &TraceEvents::Track,
    &TraceEvents::TriggerEnter,
    &TraceEvents::Untrack,
    &TraceEvents::VariableChange,
    &TraceEvents::VariableTick,
    &TraceEvents::HttpCancel,
    &TraceEvents::HttpRequest,
    &TraceEvents::HttpResponse,
    &TraceEvents::Log,
    &TraceEvents::MicrophoneEnd,
    &TraceEvents::MicrophoneInput,
    &TraceEvents::MicrophoneStart,
    &TraceEvents::RayHit,
    &TraceEvents::SequenceRun,
    &TraceEvents::Timeline,
    &TraceEvents::TriggerRun,
    &TraceEvents::UrlOpen,
};

inline constexpr const TraceActionInfo* ALL_TRACE_ACTIONS[] = {
    &TraceActions::ActivateQuest,
    &TraceActions::AdDestroy,
    &TraceActions::AdLoad,
    &TraceActions::AdShow,
    &TraceActions::AdsInitialize,
    &TraceActions::Call,
    &TraceActions::Click,
    &TraceActions::CompleteLevel,
    &TraceActions::CompleteTask,
    &TraceActions::DeactivateQuest,
    &TraceActions::Device,
    &TraceActions::HttpGet,
    &TraceActions::Key,
    &TraceActions::Microphone,
    &TraceActions::Mouse,
    &TraceActions::SetFocus,
    &TraceActions::SetHttpAnswer,
    &TraceActions::SetReachability,
    &TraceActions::SetSky,
    &TraceActions::SetSpot,
    &TraceActions::SetToggle,
    &TraceActions::SetVariable,
    &TraceActions::SetWallClock,
    &TraceActions::Touch,
};

namespace TraceTable
{
constexpr std::string_view NameOf(const TraceEventInfo& info) { return info.event; }
constexpr std::string_view NameOf(const TraceActionInfo& info) { return info.action; }

template <typename Info, std::size_t N>
constexpr bool SortedByName(const Info* const (&all)[N])
{
    for (std::size_t i = 1; i < N; ++i)
        if (!(NameOf(*all[i - 1]) < NameOf(*all[i])))
            return false;
    return true;
}

template <typename Info, std::size_t N>
constexpr const Info* FindByName(const Info* const (&all)[N], std::string_view name)
{
    std::size_t low = 0, high = N;
    while (low < high)
    {
        const std::size_t mid = (low + high) / 2;
        if (NameOf(*all[mid]) < name)
            low = mid + 1;
        else
            high = mid;
    }
    return low < N && NameOf(*all[low]) == name ? all[low] : nullptr;
}
} // namespace TraceTable

static_assert(TraceTable::SortedByName(ALL_TRACE_EVENTS), "ALL_TRACE_EVENTS: keep the names sorted and each once");
static_assert(TraceTable::SortedByName(ALL_TRACE_ACTIONS),
              "ALL_TRACE_ACTIONS: keep the names sorted and each once");

// The library's event or action of that name, else null (an event of the game's own, a misspelt name).
constexpr const TraceEventInfo* FindTraceEvent(std::string_view name)
{
    return TraceTable::FindByName(ALL_TRACE_EVENTS, name);
}
constexpr const TraceActionInfo* FindTraceAction(std::string_view name)
{
    return TraceTable::FindByName(ALL_TRACE_ACTIONS, name);
}

} // namespace vigil
