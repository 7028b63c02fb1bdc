// The level's readers for named assets and the timeline's actions on quests, the sky and the focus.
#include "platform/level/LevelAssets.h"
#include "platform/level/Timeline.h"
#include "platform/level/TypeRegistry.h"
#include "platform/render/MaterialSource.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <cmath>
#include <optional>
#include <utility>

namespace vigil
{

namespace
{

// A name the file declares (or an earlier level did), else a failure naming the known ones.
template <typename Ref, typename Find>
bool ReadDeclared(ReadContext& context, void* field, std::string_view what, Find find,
                  std::vector<std::string> (LevelAssets::*names)() const)
{
    const LevelJson& json = context.Value();
    auto& ref = *static_cast<Ref*>(field);
    // Null is a valid value meaning no asset, and it clears what the field held.
    if (json.is_null())
    {
        ref = Ref();
        return true;
    }
    if (!json.is_string()) return context.Expected(std::string("the name of a ") + std::string(what) + " or null");
    const std::string& name = json.get_ref<const std::string&>();
    const LevelAssets* assets = context.State().assets;
    // With no assets in the context no name can be found, so the read fails with an empty list of
    // known names. The field keeps its old value on failure.
    auto handle = assets != nullptr ? find(*assets, name) : nullptr;
    if (!handle)
        return context.Fail(UnknownNameMessage(what, name, assets != nullptr ? (assets->*names)() : std::vector<std::string>{},
                                               "declared"));
    ref = Ref(std::move(handle));
    return true;
}

// Differs from ReadDeclared in what it does with a name not found: it keeps it as a bare reference
// and warns, instead of failing the read.
bool ReadClipRef(ReadContext& context, void* field)
{
    const LevelJson& json = context.Value();
    auto& ref = *static_cast<AudioClipRef*>(field);
    if (json.is_null())
    {
        ref = AudioClipRef();
        return true;
    }
    if (!json.is_string()) return context.Expected("the name of a clip or null");
    const std::string& name = json.get_ref<const std::string&>();
    const LevelAssets* assets = context.State().assets;
    if (auto clip = assets != nullptr ? assets->FindClip(name) : nullptr)
    {
        ref = AudioClipRef(std::move(clip));
        return true;
    }
    // Kept loading: levels written before clips were declared name them bare.
    ref = AudioClipRef(name);
    if (!name.empty())
        context.Warn("the clip \"" + name + "\" is not declared in \"audioClips\"; its length is unknown, so it plays until stopped");
    return true;
}

// Reports an absent key itself. A key that is present with null goes on to the type's reader,
// which may accept it, so callers that need a value check for null afterwards.
template <typename T> bool ReadRequired(ReadContext& context, std::string_view key, T& out)
{
    if (!context.Value().contains(key)) return context.Fail("missing \"" + std::string(key) + "\"");
    return context.ReadMember(key, out);
}

// "object" (a journal's object) and "quest", which every quest action takes.
bool ReadJournalAndQuest(ReadContext& context, Ref<QuestJournal>& journal, QuestRef& quest)
{
    if (!ReadRequired(context, "object", journal)) return false;
    if (!journal) return context.FailAt("object", "expected the name of an object with a QuestJournal, found null");
    if (!ReadRequired(context, "quest", quest)) return false;
    // ReadQuestChange and ChangeQuest::Run dereference the quest without a check of their own and
    // rely on this one.
    if (!quest.Get()) return context.FailAt("quest", "expected the name of a quest, found null");
    return true;
}

enum class QuestChange
{
    Activate,
    Deactivate,
    CompleteTask,
};

// CompleteTask leaves the switch for the final return, so the function returns a value on every
// path.
const TraceActionInfo& TracedAs(QuestChange change)
{
    switch (change)
    {
    case QuestChange::Activate: return TraceActions::ActivateQuest;
    case QuestChange::Deactivate: return TraceActions::DeactivateQuest;
    case QuestChange::CompleteTask: break;
    }
    return TraceActions::CompleteTask;
}

// Applies one change to a quest in an object's journal when the timeline runs it. The reader has
// already checked the quest and the task, but the journal can go away between loading and running,
// so Run looks at it again.
class ChangeQuest final : public TimelineAction
{
public:
    // `journal` must not be null here. The object's name is copied because Run needs it once the
    // object is gone.
    ChangeQuest(QuestChange change, Ref<QuestJournal> journal, QuestRef quest, std::string task)
        : m_Change(change), m_Journal(journal), m_ObjectName(journal->GetObject().GetName()), m_Quest(std::move(quest)),
          m_Task(std::move(task))
    {
    }
    void Run(Runtime& runtime, double t) override
    {
        // The three share their field names; each is checked against its own action.
        using TraceActions::CompleteTask;
        const TraceActionInfo& action = TracedAs(m_Change);
        QuestJournal* journal = m_Journal.Get();
        if (journal == nullptr)
        {
            // The action still leaves a record, with the lost object's name in `gone`, and changes
            // nothing.
            TraceTimeline(runtime, nullptr, action, t,
                          {{CompleteTask.gone, m_ObjectName}, {CompleteTask.quest, m_Quest.Name()}});
            return;
        }
        // Traced before the change is made, so the action's record precedes those the change
        // itself may cause. The task field is written for CompleteTask alone.
        if (m_Change == QuestChange::CompleteTask)
            TraceTimeline(runtime, &journal->GetObject(), action, t,
                          {{CompleteTask.quest, m_Quest.Name()}, {CompleteTask.task, m_Task}});
        else
            TraceTimeline(runtime, &journal->GetObject(), action, t, {{CompleteTask.quest, m_Quest.Name()}});
        switch (m_Change)
        {
        case QuestChange::Activate: journal->Activate(m_Quest); break;
        case QuestChange::Deactivate: journal->Deactivate(*m_Quest.Get()); break;
        case QuestChange::CompleteTask: journal->CompleteTask(*m_Quest.Get(), m_Task); break;
        }
    }

private:
    QuestChange m_Change;
    Ref<QuestJournal> m_Journal;
    std::string m_ObjectName;
    QuestRef m_Quest;
    std::string m_Task; // for CompleteTask
};

// Makes the reader for one kind of change, so that three actions share their checks. `change` is
// captured by value because the reader is called after this function has returned.
TimelineReadFn ReadQuestChange(QuestChange change)
{
    return [change](ReadContext& context, std::unique_ptr<TimelineAction>& action)
    {
        Ref<QuestJournal> journal;
        QuestRef quest;
        if (!ReadJournalAndQuest(context, journal, quest)) return false;
        std::string task;
        if (change == QuestChange::CompleteTask)
        {
            if (!ReadRequired(context, "task", task)) return false;
            // A misspelled task fails at load, with the quest's tasks listed, rather than when the
            // action runs.
            if (!quest.Get()->HasTask(task))
                return context.FailAt("task", UnknownNameMessage("task of \"" + quest.Name() + "\"", task,
                                                                 quest.Get()->tasks, "its tasks"));
        }
        action = std::make_unique<ChangeQuest>(change, journal, std::move(quest), std::move(task));
        return true;
    };
}

// Sets the sky's material, its intensity or both. A part left out of the level file is an empty
// optional, and Run fills it with the current setting.
class SetSky final : public TimelineAction
{
public:
    SetSky(std::optional<MaterialRef> material, std::optional<float> intensity)
        : m_Material(std::move(material)), m_Intensity(intensity)
    {
    }
    void Run(Runtime& runtime, double t) override
    {
        RenderSettings& render = runtime.Service<RenderSettings>();
        // Read when the action runs, not at load, so an action with just an intensity keeps
        // whatever material is set by then. The test is on the optional: one that holds a null
        // reference counts as given and is passed on.
        const MaterialRef material = m_Material ? *m_Material : render.SkyMaterial();
        const float intensity = m_Intensity ? *m_Intensity : render.AmbientIntensity();
        TraceTimeline(runtime, nullptr, TraceActions::SetSky, t,
                      {{TraceActions::SetSky.material, material.Name()},
                       {TraceActions::SetSky.intensity, static_cast<double>(intensity)}});
        render.SetSky(material, intensity);
    }

private:
    std::optional<MaterialRef> m_Material;
    std::optional<float> m_Intensity;
};

class SetFocus final : public TimelineAction
{
public:
    explicit SetFocus(bool focus) : m_Focus(focus) {}
    void Run(Runtime& runtime, double t) override
    {
        // Traced first, so records caused by the focus change follow this one.
        TraceTimeline(runtime, nullptr, TraceActions::SetFocus, t, {{TraceActions::SetFocus.focus, m_Focus}});
        runtime.GetApplication().SetFocus(m_Focus);
    }

private:
    bool m_Focus;
};

// A quest named by an operation's argument, among those the runtime holds; logs when unknown.
const Quest* QuestNamed(QuestJournal& journal, const VariableValue& arg)
{
    const std::string name = VariableAsText(arg);
    Quests* quests = journal.GetRuntime().GetServices().Find<Quests>();
    // A runtime without the Quests service is treated like an unknown name: a warning and null.
    const Quest* quest = quests != nullptr ? quests->Find(name).get() : nullptr;
    if (quest == nullptr) journal.GetRuntime().GetLog().Warning("[QuestJournal] no quest named \"" + name + "\"");
    return quest;
}

void RegisterQuests(TypeRegistry& r)
{
    r.Reader(FieldTypeOf<QuestRef>(), [](ReadContext& context, void* field) {
        return ReadDeclared<QuestRef>(
            context, field, "quest", [](const LevelAssets& a, const std::string& n) { return a.FindQuest(n); },
            &LevelAssets::QuestNames);
    });
    r.Vector<QuestRef>();
    r.Struct<QuestMatch>();
    r.Component<QuestJournal>("QuestJournal", ComponentRule::OnePerObject);
    using Args = const std::vector<VariableValue>&;
    r.Operation<QuestJournal>("Activate", {OperationArg::Text}, [](QuestJournal& j, Args args) {
        Quests* quests = j.GetRuntime().GetServices().Find<Quests>();
        // A non-null result from QuestNamed proves that `quests` is not null, as it looks in the
        // same service. The second Find is there because Activate is given the handle, not the
        // plain pointer QuestNamed returns.
        if (QuestNamed(j, args[0]) != nullptr) j.Activate(quests->Find(VariableAsText(args[0])));
    });
    r.Operation<QuestJournal>("Deactivate", {OperationArg::Text}, [](QuestJournal& j, Args args) {
        if (const Quest* quest = QuestNamed(j, args[0])) j.Deactivate(*quest);
    });
    // The task's name goes to the journal as it is, unlike in the timeline action, which compares
    // it with the quest's tasks at load.
    r.Operation<QuestJournal>("CompleteTask", {OperationArg::Text, OperationArg::Text}, [](QuestJournal& j, Args args) {
        if (const Quest* quest = QuestNamed(j, args[0])) j.CompleteTask(*quest, VariableAsText(args[1]));
    });

    TimelineActions& actions = r.Timeline();
    // The key lists match what the shared reader asks for; "task" belongs to completeTask alone.
    actions.Add("activateQuest", {"object", "quest"}, ReadQuestChange(QuestChange::Activate));
    actions.Add("deactivateQuest", {"object", "quest"}, ReadQuestChange(QuestChange::Deactivate));
    actions.Add("completeTask", {"object", "quest", "task"}, ReadQuestChange(QuestChange::CompleteTask));
}

void RegisterMaterials(TypeRegistry& r)
{
    r.Reader(FieldTypeOf<MaterialRef>(), [](ReadContext& context, void* field) {
        return ReadDeclared<MaterialRef>(
            context, field, "material", [](const LevelAssets& a, const std::string& n) { return a.FindMaterial(n); },
            &LevelAssets::MaterialNames);
    });
    r.Kind<ValueKind<MaterialRef>, GetMaterialConstant>("GetMaterialConstant");
    // A bare name (or null) is a constant material.
    r.Compact(FieldTypeOf<ValueKind<MaterialRef>>(), [](ReadContext& context, std::unique_ptr<Describable>& node) {
        if (!context.Value().is_string() && !context.Value().is_null())
            return context.Expected("the name of a material or an object with \"type\"");
        auto made = std::make_unique<GetMaterialConstant>();
        if (!context.Read(made->m_Value)) return false;
        // `node` is set after the read succeeds, so a failed read leaves it as it was.
        node = std::move(made);
        return true;
    });

    r.Timeline().Add("setSky", {"material", "intensity"}, [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
        std::optional<MaterialRef> material;
        std::optional<float> intensity;
        // `emplace` makes the optional count as given before the reader fills it, so a "material"
        // of null asks for no material, while a missing key keeps the current one.
        if (context.Value().contains("material") && !context.ReadMember("material", material.emplace())) return false;
        if (context.Value().contains("intensity"))
        {
            double value = 0.0;
            if (!context.ReadMember("intensity", value)) return false;
            // Checked as a double, before narrowing: 3.0e38 lies under the largest float, about
            // 3.4e38, so the cast cannot overflow. A value of 1e39 is refused and 0 passes.
            // isfinite is what stops NaN, for which both comparisons are false.
            if (!std::isfinite(value) || value < 0.0 || value > 3.0e38)
                return context.FailAt("intensity", "expected a finite number >= 0, found " + ShortestNumber(value));
            intensity = static_cast<float>(value);
        }
        // Either key will do, but with neither the action would change nothing.
        if (!material && !intensity) return context.Fail("missing \"material\" or \"intensity\"");
        action = std::make_unique<SetSky>(std::move(material), intensity);
        return true;
    });
}

} // namespace

// The one way in from outside: the readers, operations and actions above reach a level only once
// this has put them in the registry.
void RegisterAssetTypes(TypeRegistry& registry)
{
    registry.Reader(FieldTypeOf<AudioClipRef>(), ReadClipRef);
    RegisterQuests(registry);
    RegisterMaterials(registry);
    registry.Timeline().Add("setFocus", {"focus"}, [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
        bool focus = true;
        if (!ReadRequired(context, "focus", focus)) return false;
        action = std::make_unique<SetFocus>(focus);
        return true;
    });
}

} // namespace vigil
