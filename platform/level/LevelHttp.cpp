/*
 * Reads scripted HTTP answers from a level, and registers timeline actions that replace an answer
 * or make a request during play. ReadHttpAnswer does the checking for both the "http" section and
 * the "setHttpAnswer" action, so an answer obeys the same rules in either place. The section's
 * answers are collected in ScriptedHttpSettings for a later commit, while the actions reach the
 * runtime's HttpService when they run.
 */
#include "platform/level/LevelHttp.h"

#include "platform/level/Timeline.h"
#include "platform/level/TimelineActions.h"
#include "platform/level/TypeRegistry.h"
#include "platform/net/HttpService.h"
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

const std::vector<std::string> HTTP_KEYS = {"responses"};
const std::vector<std::string> ANSWER_KEYS = {"url", "status", "body", "delay", "error", "message"};
// Runs parallel to ERROR_FAILURES: a kind's index here selects the failure there, so "protocol" at
// index 1 gives ProtocolError. Entries must be added or reordered in both.
const std::vector<std::string> ERROR_KINDS = {"connection", "protocol", "data"};
constexpr HttpResult::Failure ERROR_FAILURES[] = {HttpResult::Failure::ConnectionError, HttpResult::Failure::ProtocolError,
                                                  HttpResult::Failure::DataProcessingError};

// Runs `read` while the path step for `key` is in place, so whatever it reports points at that
// member. The key must exist, which callers check with contains() first. Returns what `read`
// returns.
template <typename Fn> bool AtMember(ReadState& state, const LevelJson& object, const std::string& key, Fn read)
{
    PathStep at(state, key);
    ReadContext context(state, object.at(key));
    return read(context);
}

// Accepts an empty text, which is valid for a body; callers that need more, as for the URL or the
// error's message, check it themselves.
bool ReadText(ReadContext& context, std::string_view what, std::string& out)
{
    if (!context.Value().is_string()) return context.Expected(what);
    out = context.Value().get<std::string>();
    return true;
}

} // namespace

// Reads the URL and the error kind first, since the kind decides which other members are allowed
// and what the default status is. On failure `answer` may be partly filled and must be dropped.
// The caller turns `checkKeys` off when the object may hold keys beyond those of an answer.
bool ReadHttpAnswer(ReadContext& context, ScriptedHttpAnswer& answer, bool checkKeys)
{
    const LevelJson& json = context.Value();
    if (!json.is_object())
        return context.Expected("an answer, {\"url\": \"https://example.test/version.txt\", \"status\": 200, \"body\": \"1.2.0\"}");
    if (checkKeys && !CheckKnownKeys(context, ANSWER_KEYS)) return false;
    ReadState& state = context.State();
    // Starts from the defaults, so nothing an earlier use left in `answer` survives where a member
    // is absent.
    answer = ScriptedHttpAnswer{};

    if (!json.contains("url")) return context.Fail("missing \"url\"");
    if (!AtMember(state, json, "url", [&](ReadContext& url) {
            if (!ReadText(url, "the URL, a text such as \"https://example.test/version.txt\"", answer.url)) return false;
            if (!IsHttpUrl(answer.url))
                return url.Fail("only http:// and https:// URLs are requested, not \"" + answer.url + "\"");
            return true;
        }))
        return false;

    std::string kind;
    if (json.contains("error") && !AtMember(state, json, "error", [&](ReadContext& error) {
            if (!ReadText(error, "an error kind: \"connection\", \"protocol\" or \"data\"", kind)) return false;
            const auto found = std::find(ERROR_KINDS.begin(), ERROR_KINDS.end(), kind);
            if (found == ERROR_KINDS.end()) return error.Fail(UnknownNameMessage("error kind", kind, ERROR_KINDS));
            answer.error = ERROR_FAILURES[found - ERROR_KINDS.begin()];
            return true;
        }))
        return false;
    const bool failing = answer.error != HttpResult::Failure::None;
    // These checks refuse members that contradict each other instead of ignoring one. "error":
    // "connection" with "status": 500 fails, "error": "protocol" with "status": 404 passes, and
    // "message" without "error" fails.
    if (failing && json.contains("body"))
        return context.FailAt("body", "an answer with an \"error\" has no \"body\" (give one or the other)");
    if (answer.error == HttpResult::Failure::ConnectionError && json.contains("status"))
        return context.FailAt("status", "a connection error has no status: no answer came");
    if (!failing && json.contains("message"))
        return context.FailAt("message", "\"message\" is the text of an \"error\", and this answer has none");

    // The default when "status" is absent: a plain answer with just a URL gets 200, and {"error":
    // "data"} gets 0. A given status then replaces it.
    answer.status = failing ? 0 : 200;
    if (json.contains("status") && !AtMember(state, json, "status", [&](ReadContext& status) {
            long long value = 0;
            // The range is enforced before the value is narrowed to long, so 100 and 599 pass
            // while 99 and 600 are errors.
            if (!ReadInteger(status, 100, 599, "an HTTP status", value)) return false;
            answer.status = static_cast<long>(value);
            return true;
        }))
        return false;
    if (json.contains("body") &&
        !AtMember(state, json, "body", [&](ReadContext& body) { return ReadText(body, "the body, a text", answer.body); }))
        return false;
    if (json.contains("delay") && !AtMember(state, json, "delay", [&](ReadContext& delay) {
            if (!delay.Value().is_number()) return delay.Expected("a number of seconds, 0 or more");
            const double value = delay.Value().get<double>();
            if (!std::isfinite(value) || value < 0.0)
                return delay.Fail("expected a finite number >= 0, found " + ShortestNumber(value));
            answer.delay = value;
            return true;
        }))
        return false;
    if (json.contains("message") && !AtMember(state, json, "message", [&](ReadContext& message) {
            if (!ReadText(message, "the error's text", answer.message)) return false;
            if (answer.message.empty()) return message.Fail("an error's text may not be empty (leave \"message\" out for the default)");
            return true;
        }))
        return false;
    return true;
}

// Appends the answers in the file's order and does not reject two for the same URL. A failure
// leaves the earlier ones in `settings`.
bool ReadHttpSettings(ReadState& state, const LevelJson& json, ScriptedHttpSettings& settings)
{
    PathStep at(state, "http");
    ReadContext context(state, json);
    if (!json.is_object())
        return context.Expected("an object of scripted answers, {\"responses\": [{\"url\": ..., \"status\": 200, \"body\": ...}]}");
    if (!CheckKnownKeys(context, HTTP_KEYS)) return false;
    const auto responses = json.find("responses");
    // An object without "responses" is valid and adds no answers. In ReadLevelAssets the section
    // still counts as present, so the commit configures the HttpService with an empty list.
    if (responses == json.end()) return true;
    PathStep list(state, "responses");
    ReadContext listContext(state, *responses);
    if (!responses->is_array())
        return listContext.Expected("an array of answers, [{\"url\": ..., \"status\": 200, \"body\": ...}]");
    settings.responses.reserve(responses->size());
    for (std::size_t i = 0; i < responses->size(); ++i)
    {
        PathStep element(state, std::to_string(i));
        ReadContext entry(state, (*responses)[i]);
        ScriptedHttpAnswer answer;
        if (!ReadHttpAnswer(entry, answer, true)) return false;
        settings.responses.push_back(std::move(answer));
    }
    return true;
}

namespace
{

class SetHttpAnswer final : public TimelineAction
{
public:
    explicit SetHttpAnswer(ScriptedHttpAnswer answer) : m_Answer(std::move(answer)) {}
    void Run(Runtime& runtime, double t) override
    {
        // The two kinds of answer leave different traces: a plain one records its status and the
        // size of its body, not the text, and a failing one records the failure's name, without
        // its status or message. Either is written before the service is asked, so it appears even
        // when the answer is then refused.
        if (m_Answer.error == HttpResult::Failure::None)
            TraceTimeline(
                runtime, nullptr, TraceActions::SetHttpAnswer, t,
                {{TraceActions::SetHttpAnswer.url, m_Answer.url},
                 {TraceActions::SetHttpAnswer.status, static_cast<std::int64_t>(m_Answer.status)},
                 {TraceActions::SetHttpAnswer.bytes, static_cast<std::int64_t>(m_Answer.body.size())},
                 {TraceActions::SetHttpAnswer.delay, m_Answer.delay}});
        else
            TraceTimeline(runtime, nullptr, TraceActions::SetHttpAnswer, t,
                          {{TraceActions::SetHttpAnswer.url, m_Answer.url},
                           {TraceActions::SetHttpAnswer.error, std::string(HttpFailureName(m_Answer.error))},
                           {TraceActions::SetHttpAnswer.delay, m_Answer.delay}});
        // False means that the installed client does not take scripted answers. That costs a
        // warning and the level plays on. The answer is passed without being moved, so the action
        // keeps its own.
        if (runtime.Service<HttpService>().SetScriptedAnswer(m_Answer)) return;
        char line[200];
        std::snprintf(line, sizeof line,
                      "timeline at %g s: setHttpAnswer is for the scripted answers; the HTTP client installed (the real network) is left as it is",
                      t);
        runtime.GetLog().Warning(line);
    }

private:
    ScriptedHttpAnswer m_Answer;
};

// Stands for game code making a request: its result shows in the trace (HttpResponse) only.
class HttpGetAction final : public TimelineAction
{
public:
    explicit HttpGetAction(std::string url) : m_Url(std::move(url)) {}
    void Run(Runtime& runtime, double t) override
    {
        // Traced before the request is made, so this entry precedes the response even if a client
        // answers at once.
        TraceTimeline(runtime, nullptr, TraceActions::HttpGet, t, {{TraceActions::HttpGet.url, m_Url}});
        runtime.Service<HttpService>().Client().Get(m_Url, [](const HttpResult&) {});
    }

private:
    std::string m_Url;
};

} // namespace

void RegisterHttpTimelineActions(TypeRegistry& registry)
{
    registry.Timeline().Add("httpGet", {"url"}, [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
        if (!context.Value().contains("url")) return context.Fail("missing \"url\"");
        std::string url;
        if (!context.ReadMember("url", url)) return false;
        // Any text: a URL the client refuses is part of what a level may show.
        if (url.empty()) return context.FailAt("url", "a URL may not be empty");
        action = std::make_unique<HttpGetAction>(std::move(url));
        return true;
    });
    registry.Timeline().Add("setHttpAnswer", ANSWER_KEYS, [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
        ScriptedHttpAnswer answer;
        // Keys are not checked here because the action's object also carries the timeline's own,
        // such as "do", which ANSWER_KEYS does not list and CheckKnownKeys would refuse.
        if (!ReadHttpAnswer(context, answer, false)) return false;
        action = std::make_unique<SetHttpAnswer>(std::move(answer));
        return true;
    });
}

} // namespace vigil
