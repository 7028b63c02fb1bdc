/*
 * Builds a level in a Runtime from JSON text, as one chain of steps that stops at the first
 * failure. The scene objects are created early but inactive, so that later steps can find them by
 * name, while settings, components, timeline actions and the navigation mesh are gathered and
 * checked around them. The steps share one ReadState, whose path of keys and indexes tells an
 * error message where in the file it belongs. The last step hands the gathered results to the
 * runtime's services and activates the objects. A load that is destroyed before reaching the end
 * of that step destroys the objects it created. After the first successful load of a play, the
 * registry's game start hooks run.
 */
#include "platform/level/LevelLoader.h"

#include "platform/camera/Screen.h"
#include "platform/level/LevelAssets.h"
#include "platform/level/LevelFile.h"
#include "platform/level/LevelJsonParser.h"
#include "platform/level/LevelSections.h"
#include "platform/level/ReadContext.h"
#include "platform/level/StaticGeometry.h"
#include "platform/level/Timeline.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/runtime/WallClock.h"
#include "platform/scripting/Navigation.h"
#include "platform/scripting/SaveSystem.h"
#include "platform/scripting/Variables.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace vigil
{

namespace
{

// CheckTopLevel accepts these and LEVEL_ASSET_KEYS, and refuses other names. A new top-level
// section therefore has to be added to one of the two lists before a file can use it.
const std::vector<std::string> TOP_KEYS = {"objects", "globals", "navigation", "screen", "wallClock", "timeline"};
// The keys common to the timeline entries; an action type brings the rest in its own `fields`.
const std::vector<std::string> TIMELINE_KEYS = {"t", "do"};
// ReadName refuses a key that is not listed here, so a misspelt setting is an error instead of
// being quietly ignored.
const std::vector<std::string> OBJECT_KEYS = {"name",     "tag",   "layer",  "active",    "position",
                                              "rotation", "scale", "parent", "components"};
// The match is exact, case included: "Tag" is unknown although "tag" is listed.
bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Extends the pointer of a reading for as long as it lives.
class PathScope
{
public:
    // The segments are added outermost first: {"objects", "2", "parent"} stands for
    // /objects/2/parent. A failure must be reported while the scope is still open, or the pointer
    // would name the enclosing value.
    PathScope(ReadState& state, std::initializer_list<std::string> segments)
        : m_State(state), m_Count(segments.size())
    {
        for (const std::string& s : segments)
            m_State.path.push_back(s);
    }
    // A copy would remove the same segments a second time when it is destroyed.
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;
    // Cuts off as many segments as were added, from the end. This relies on scopes closing in the
    // reverse order of their opening, which holds for local variables.
    ~PathScope() { m_State.path.resize(m_State.path.size() - m_Count); }

private:
    ReadState& m_State;
    std::size_t m_Count;
};

// One element of the file's "objects" with what the load made of it. Its place in m_Objects equals
// its index in the file, so the same number serves for lookups, parents and error pointers.
struct LevelObject
{
    // Points into the load's m_Root, which must stay unchanged once objects have been read.
    const LevelJson* json = nullptr;
    SceneObject* object = nullptr;
    int parent = -1; // index among the file's objects; -1 for a root
    // What the file asks for, not the object's present state: the object itself is held inactive
    // until Commit applies this.
    bool active = true;
};

// One element of an object's "components", kept so that later steps can read its fields and name
// its place in the file.
struct LevelComponent
{
    // An index into m_Objects, and equally into the file's "objects".
    std::size_t objectIndex = 0;
    std::size_t index = 0; // within its object's "components"
    const LevelJson* json = nullptr;
    // The registry's entry, used for its name in messages and its `type` when looking for a second
    // one of the same kind.
    const TypeRegistry::ComponentType* type = nullptr;
    Component* component = nullptr;
};

// One load. Every step reads the whole file before the next begins; whatever it created is destroyed
// unless the load gets as far as Commit.
class LevelLoad
{
public:
    // The state gets pointers to the assets and the document here, so readers that receive nothing
    // but the state can reach both. The document is still empty now and is filled by Parse.
    LevelLoad(Runtime& runtime, const TypeRegistry& registry, std::string_view fileLabel)
        : m_Runtime(runtime), m_State(registry, std::string(fileLabel)), m_Assets(runtime)
    {
        m_State.assets = &m_Assets;
        m_State.root = &m_Root;
    }
    // The state points at this object's own members, and a copy would also roll back the same
    // scene objects again.
    LevelLoad(const LevelLoad&) = delete;
    LevelLoad& operator=(const LevelLoad&) = delete;
    // Covers an early return from a failed step as well as an exception, since both end with this
    // destructor.
    ~LevelLoad()
    {
        if (!m_Committed) Rollback();
    }

    // The order matters. Assets come before component fields, which may name them; objects come
    // before their parents are resolved; the hierarchy is free of cycles before anything walks up
    // it; the sections come before the navigation mesh, which takes its settings from them. Commit
    // stands last because its effects on the services are not taken back by Rollback, so a step
    // that can refuse the file belongs before it.
    bool Run(std::string_view text)
    {
        return Parse(text) && CheckTopLevel() && ReadLevelAssets(m_State, m_Root, m_Assets) && CreateObjects() && ReadObjectSettings() &&
               BuildHierarchy() && CreateComponents() && ReadComponentFields() && CheckSaveIds() &&
               ReadLevelSections(m_State, m_Root, m_Sections) && ReadTimeline() && BuildNavigation() && Commit();
    }

    // The reference lives no longer than the load, so LoadLevelText copies the text out.
    const std::string& Error() const { return m_State.error; }

private:
    // Pairs a value with the shared state. The place named in an error comes from the state's path
    // and not from the value, which is why some failures pass m_Root together with an open
    // PathScope.
    ReadContext Context(const LevelJson& value) { return ReadContext(m_State, value); }

    // A syntax error carries its line and column in the message and leaves the path empty. A
    // duplicate key gives the path of its object instead: {"objects": [{"name": "A", "name":
    // "B"}]} yields the segments "objects" and "0", so the error points at /objects/0.
    bool Parse(std::string_view text)
    {
        LevelJsonProblem problem;
        if (ParseLevelJson(text, m_Root, problem)) return true;
        m_State.path = std::move(problem.path);
        return Context(m_Root).Fail(problem.message);
    }

    // Runs before any section is read, so a misspelt section name stops the load before a scene
    // object exists.
    bool CheckTopLevel()
    {
        ReadContext root = Context(m_Root);
        if (!m_Root.is_object()) return root.Expected("an object with \"objects\"");
        for (auto it = m_Root.begin(); it != m_Root.end(); ++it)
            if (!Contains(TOP_KEYS, it.key()) && !Contains(LEVEL_ASSET_KEYS, it.key()))
            {
                // Both lists are joined for the message, so that its suggestions cover the asset
                // sections too.
                std::vector<std::string> keys = TOP_KEYS;
                keys.insert(keys.end(), LEVEL_ASSET_KEYS.begin(), LEVEL_ASSET_KEYS.end());
                return root.FailAt(it.key(), UnknownNameMessage("key", it.key(), keys, "known keys"));
            }
        return true;
    }

    // Creates the scene objects with nothing but their names. Giving all of them an index first
    // lets an object name a parent, and a component field name an object, that stands later in the
    // file.
    bool CreateObjects()
    {
        const auto list = m_Root.find("objects");
        // It still loads and runs: a level of settings alone is a level being written.
        if (list == m_Root.end() || (list->is_array() && list->empty()))
        {
            // Left out and empty count as the same case, but an "objects" of another kind, such as
            // a string or {}, goes on to be refused below.
            Context(m_Root).Warn("the level has no objects (\"objects\" is left out or empty)");
            return true;
        }
        PathScope at(m_State, {"objects"});
        if (!list->is_array()) return Context(*list).Expected("an array of objects");
        m_Objects.reserve(list->size());
        m_State.objects.reserve(list->size());
        m_State.objectIndex.reserve(list->size());
        for (std::size_t i = 0; i < list->size(); ++i)
        {
            PathScope element(m_State, {std::to_string(i)});
            const LevelJson& json = (*list)[i];
            std::string name;
            if (!ReadName(Context(json), name)) return false;
            // Looked up and filed in one go: a level of a million objects spends much of its load here.
            if (const auto [other, added] = m_State.objectIndex.try_emplace(name, i); !added)
                return Context(json).FailAt("name", "another object is already named \"" + name + "\" (/objects/" +
                                                        std::to_string(other->second) + ")");
            SceneObject& object = m_Runtime.GetScene().CreateObject(std::move(name));
            // Stays inactive through the load, so components added later do not start while the
            // level is half read.
            object.SetActiveQuietly(false);
            // Recorded at once, since Rollback destroys just the objects listed here. The entry
            // starts as a root that is active, which is what stands if the file gives neither
            // "parent" nor "active".
            m_Objects.push_back({&json, &object, -1, true});
            m_State.objects.push_back(&object);
        }
        return true;
    }

    // Checks an object's keys and reads its name, which must not be empty.
    bool ReadName(ReadContext context, std::string& name)
    {
        const LevelJson& json = context.Value();
        if (!json.is_object()) return context.Expected("an object");
        for (auto it = json.begin(); it != json.end(); ++it)
            if (!Contains(OBJECT_KEYS, it.key()))
                return context.FailAt(it.key(),
                                      UnknownNameMessage("key", it.key(), OBJECT_KEYS, "known keys"));
        if (!json.contains("name")) return context.Fail("missing \"name\"");
        if (!context.ReadMember("name", name)) return false;
        if (name.empty()) return context.FailAt("name", "an object's name may not be empty");
        return true;
    }

    // A separate pass after CreateObjects, because "parent" is looked up in the complete name
    // index.
    bool ReadObjectSettings()
    {
        for (std::size_t i = 0; i < m_Objects.size(); ++i)
        {
            PathScope at(m_State, {"objects", std::to_string(i)});
            if (!ReadSettings(Context(*m_Objects[i].json), i)) return false;
        }
        return true;
    }

    // Reads into local values that start at the defaults and sets them on the object once
    // everything has been read. "active" and "parent" are different: they go into the LevelObject
    // entry, to be applied by Commit and BuildHierarchy.
    bool ReadSettings(ReadContext context, std::size_t index)
    {
        LevelObject& entry = m_Objects[index];
        SceneObject& object = *entry.object;
        const LevelJson& json = context.Value();
        // Starts from the tag the new object already has, so leaving out "tag" changes nothing.
        std::string tag = object.GetTag();
        Vec3 position = Vec3::Zero();
        Quat rotation = Quat::Identity();
        Vec3 scale = Vec3::One();
        int layer = 0;
        // A missing key counts as success and leaves the value at its default; a key that is
        // present must be readable.
        const auto read = [&](const char* key, auto& value)
        { return !json.contains(key) || context.ReadMember(key, value); };
        if (!read("tag", tag) || !read("active", entry.active) || !read("position", position) ||
            !read("rotation", rotation) || !read("scale", scale))
            return false;
        if (json.contains("layer"))
        {
            PathScope at(m_State, {"layer"});
            if (!ReadLayer(Context(json["layer"]), layer)) return false;
        }
        if (json.contains("parent"))
        {
            PathScope at(m_State, {"parent"});
            if (!ReadParent(Context(json["parent"]), index)) return false;
        }
        object.SetTag(tag);
        object.SetLayer(layer);
        object.SetLocalPosition(position);
        object.SetLocalRotation(rotation);
        object.SetLocalScale(scale);
        return true;
    }

    // Accepts whole numbers from 0 to LAYER_COUNT - 1. The number is first read over the full
    // range of long long, so that -1 or 5000000000 gets the message about layers and their range.
    static bool ReadLayer(ReadContext context, int& layer)
    {
        // The limit shown is the last valid layer, one below LAYER_COUNT.
        const std::string range = " is out of range (0 to " + std::to_string(LAYER_COUNT - 1) + ")";
        // A whole number too large for an integer is still a layer number, only out of range.
        if (context.Value().is_number_float())
            if (const double d = context.Value().get<double>(); !std::isfinite(d) || (d == std::floor(d) && std::fabs(d) > 1e18))
                return context.Fail("layer " + ShortestNumber(d) + range);
        long long value = 0;
        if (!ReadInteger(context, std::numeric_limits<long long>::min(),
                         std::numeric_limits<long long>::max(), "a layer number", value))
            return false;
        if (value < 0 || value >= LAYER_COUNT)
            return context.Fail("layer " + std::to_string(value) + range);
        layer = static_cast<int>(value);
        return true;
    }

    // Records the parent's index without touching the scene, since a cycle can be recognised only
    // when the parents of all objects are known. A null parent means a root, the same as leaving
    // the key out.
    bool ReadParent(ReadContext context, std::size_t index)
    {
        const LevelJson& value = context.Value();
        if (value.is_null()) return true;
        if (!value.is_string()) return context.Expected("the name of another object");
        const std::string& name = value.get_ref<const std::string&>();
        const auto found = m_State.objectIndex.find(name);
        if (found == m_State.objectIndex.end()) return context.FailMissingObject(name);
        // Caught here for a plainer message; longer loops are left to BuildHierarchy.
        if (found->second == index) return context.Fail("an object cannot be its own parent");
        m_Objects[index].parent = static_cast<int>(found->second);
        return true;
    }

    // Refuses parent cycles, then parents every object; children keep the file's order.
    bool BuildHierarchy()
    {
        // UNSEEN objects have not been visited, WALKING ones are on the chain now being followed,
        // and DONE ones are known to lead to a root.
        enum : char
        {
            UNSEEN,
            WALKING,
            DONE
        };
        std::vector<char> state(m_Objects.size(), UNSEEN);
        std::vector<std::size_t> chain;
        // Follows the parents up from each object until it reaches a root or an object already
        // visited. An object is walked once, so the time is linear in their number even for deep
        // hierarchies.
        for (std::size_t start = 0; start < m_Objects.size(); ++start)
        {
            chain.clear();
            int at = static_cast<int>(start);
            while (at >= 0 && state[static_cast<std::size_t>(at)] == UNSEEN)
            {
                state[static_cast<std::size_t>(at)] = WALKING;
                chain.push_back(static_cast<std::size_t>(at));
                at = m_Objects[static_cast<std::size_t>(at)].parent;
            }
            // The walk came back to its own chain. With A under B, B under C and C under B, the
            // chain is A, B, C and the walk stops at B again. Starting from B's place in the chain
            // leaves A out, giving "B -> C -> B" at /objects/1/parent if the file lists them in
            // that order.
            if (at >= 0 && state[static_cast<std::size_t>(at)] == WALKING)
            {
                const auto first = std::find(chain.begin(), chain.end(), static_cast<std::size_t>(at));
                std::string cycle;
                for (auto it = first; it != chain.end(); ++it)
                    cycle += m_Objects[*it].object->GetName() + " -> ";
                cycle += m_Objects[*first].object->GetName();
                PathScope path(m_State, {"objects", std::to_string(*first), "parent"});
                return Context(m_Root).Fail("parent cycle: " + cycle);
            }
            // The chain ended at a root or at a DONE object, so none of its members can be part of
            // a cycle.
            for (std::size_t i : chain)
                state[i] = DONE;
        }
        // Begins only after the whole file has passed the check, so no cycle ever reaches the
        // scene.
        for (LevelObject& entry : m_Objects)
            if (entry.parent >= 0)
                entry.object->SetParent(m_Objects[static_cast<std::size_t>(entry.parent)].object, false);
        return true;
    }

    // Adds the components of all objects before any field is read, so a field can refer to a
    // component that comes later in the file.
    bool CreateComponents()
    {
        // Collected once for the suggestions about an unknown type, instead of again for every
        // component.
        for (const auto& type : m_State.registry.Components())
            m_ComponentNames.push_back(type.name);
        for (std::size_t i = 0; i < m_Objects.size(); ++i)
        {
            const LevelJson& json = *m_Objects[i].json;
            const auto list = json.find("components");
            if (list == json.end()) continue;
            PathScope at(m_State, {"objects", std::to_string(i), "components"});
            if (!list->is_array()) return Context(*list).Expected("an array of components");
            // m_Components is filled object by object, so the present object's entries run from
            // here to the end. If the first object has two components, the second object's begin
            // at 2, and the search for a second one of a kind need not look at other objects.
            const std::size_t firstOfObject = m_Components.size();
            for (std::size_t j = 0; j < list->size(); ++j)
            {
                PathScope element(m_State, {std::to_string(j)});
                if (!CreateComponent(Context((*list)[j]), i, j, firstOfObject)) return false;
            }
        }
        return true;
    }

    // Adds the component to its object, disabled when the file says so; its fields come later.
    bool CreateComponent(ReadContext context, std::size_t objectIndex, std::size_t index,
                         std::size_t firstOfObject)
    {
        const LevelJson& json = context.Value();
        if (!json.is_object()) return context.Expected("an object with \"type\"");
        const auto typeIt = json.find("type");
        if (typeIt == json.end()) return context.Fail("missing \"type\"");
        if (!typeIt->is_string())
            return context.FailAt("type",
                                  "expected a component type name, found " + ReadContext::Describe(*typeIt));
        const std::string& name = typeIt->get_ref<const std::string&>();
        const TypeRegistry::ComponentType* type = m_State.registry.FindComponent(name);
        if (type == nullptr)
            return context.FailAt("type",
                                  UnknownNameMessage("component type", name, m_ComponentNames, "known"));
        SceneObject& object = *m_Objects[objectIndex].object;
        if (type->rule == ComponentRule::OnePerObject)
            for (std::size_t k = firstOfObject; k < m_Components.size(); ++k)
                if (m_Components[k].type->type == type->type)
                    return context.Fail("a second " + name + " on \"" + object.GetName() +
                                        "\": an object holds one at most (the first is /objects/" +
                                        std::to_string(objectIndex) + "/components/" +
                                        std::to_string(m_Components[k].index) + ")");
        // Read now, before the fields, so that the component is already disabled when the later
        // steps look at it; BuildNavigation leaves out disabled colliders.
        bool enabled = true;
        if (json.contains("enabled") && !context.ReadMember("enabled", enabled)) return false;
        Component& component = type->add(object);
        component.SetEnabled(enabled);
        m_Components.push_back({objectIndex, index, &json, type, &component});
        return true;
    }

    // Works through the components in file order, with the pointer on the one being read.
    bool ReadComponentFields()
    {
        for (const LevelComponent& c : m_Components)
        {
            PathScope at(m_State,
                         {"objects", std::to_string(c.objectIndex), "components", std::to_string(c.index)});
            // CreateComponent has already dealt with "type" and "enabled"; they are passed along
            // because they are keys of the entry and not fields of the component.
            if (!Context(*c.json).ReadFields(*c.component, c.type->name, {"type", "enabled"})) return false;
        }
        return true;
    }

    // Saved state is filed by save id: two objects under one id would overwrite each other's.
    bool CheckSaveIds()
    {
        // Maps a save id to the first component that uses it. The pointers stay valid because
        // m_Components no longer grows after CreateComponents.
        std::unordered_map<std::string, const LevelComponent*> byId;
        for (const LevelComponent& c : m_Components)
        {
            // Needs the fields to have been read, as m_SaveId is one of them.
            const auto* remember = dynamic_cast<const Remember*>(c.component);
            if (remember == nullptr) continue;
            const std::string id = remember->SaveKey();
            // emplace leaves an existing entry alone, so on a clash `first` is the earlier
            // component, and the error points at the later one.
            const auto [first, added] = byId.emplace(id, &c);
            if (added) continue;
            const LevelComponent& other = *first->second;
            PathScope at(m_State, {"objects", std::to_string(c.objectIndex), "components", std::to_string(c.index)});
            // Explains an id the file does not show: without an m_SaveId the object's name is
            // used, which may equal an id written out elsewhere.
            const std::string self = remember->m_SaveId.empty() ? " (its name, as it gives no \"m_SaveId\")" : "";
            return Context(*c.json).Fail(
                "\"" + remember->GetObject().GetName() + "\" is saved under \"" + id + "\"" + self + ", as is \"" +
                m_Objects[other.objectIndex].object->GetName() + "\" (/objects/" + std::to_string(other.objectIndex) +
                "/components/" + std::to_string(other.index) + "); each Remember needs a save id of its own, or one state "
                "would overwrite the other's");
        }
        return true;
    }

    // Read after the components, so that a call can be checked against the object it names.
    bool ReadTimeline()
    {
        const auto list = m_Root.find("timeline");
        if (list == m_Root.end()) return true;
        PathScope at(m_State, {"timeline"});
        if (!list->is_array()) return Context(*list).Expected("an array of timed actions");
        for (std::size_t i = 0; i < list->size(); ++i)
        {
            PathScope element(m_State, {std::to_string(i)});
            if (!ReadTimelineEntry(Context((*list)[i]))) return false;
        }
        return true;
    }

    // Checks the time, then the action's name, then the keys, and finally lets the action type
    // read its own values. The keys wait until the type is known, because which ones are allowed
    // depends on it.
    bool ReadTimelineEntry(ReadContext context)
    {
        const LevelJson& json = context.Value();
        if (!json.is_object()) return context.Expected("an object with \"t\" and \"do\"");
        if (!json.contains("t")) return context.Fail("missing \"t\"");
        double t = 0.0;
        if (!context.ReadMember("t", t)) return false;
        // Time 0 is allowed; a negative time would lie before play began.
        if (!std::isfinite(t) || t < 0.0)
            return context.FailAt("t", "a time is seconds since play began, 0 or more; found " + ShortestNumber(t));
        if (!json.contains("do")) return context.Fail("missing \"do\"");
        const LevelJson& name = json["do"];
        const TimelineActions& actions = m_State.registry.Timeline();
        if (!name.is_string()) return context.FailAt("do", "expected an action name, found " + ReadContext::Describe(name));
        const TimelineActions::ActionType* type = actions.Find(name.get_ref<const std::string&>());
        if (type == nullptr)
            return context.FailAt("do", UnknownNameMessage("timeline action", name.get_ref<const std::string&>(),
                                                           actions.Names(), "known"));
        for (auto it = json.begin(); it != json.end(); ++it)
            if (!Contains(TIMELINE_KEYS, it.key()) && !Contains(type->fields, it.key()))
            {
                std::vector<std::string> known = TIMELINE_KEYS;
                known.insert(known.end(), type->fields.begin(), type->fields.end());
                return context.FailAt(it.key(), UnknownNameMessage("key of " + type->name, it.key(), known, "known keys"));
            }
        std::unique_ptr<TimelineAction> action;
        if (!type->read(context, action)) return false;
        // A reader may report success without giving an action; stopping here keeps null pointers
        // out of m_Timeline.
        if (action == nullptr) return context.Fail("the action " + type->name + " made nothing to run");
        m_Timeline.push_back({t, std::move(action)});
        return true;
    }

    // Whether the object will be active in the hierarchy once the level is activated.
    bool WillBeActive(std::size_t index) const
    {
        for (int i = static_cast<int>(index); i >= 0; i = m_Objects[static_cast<std::size_t>(i)].parent)
            if (!m_Objects[static_cast<std::size_t>(i)].active) return false;
        return true;
    }

    // Whether an enabled PhysicsBody on the object or an ancestor makes its colliders part of a body.
    bool UnderBody(std::size_t index) const
    {
        for (int i = static_cast<int>(index); i >= 0; i = m_Objects[static_cast<std::size_t>(i)].parent)
            for (const auto& c : m_Objects[static_cast<std::size_t>(i)].object->GetAllComponents())
                if (dynamic_cast<const PhysicsBody*>(c.get()) != nullptr && c->IsEnabled()) return true;
        return false;
    }

    // The static colliders are those that will be active, are enabled, solid, not part of a body and
    // not carried by an Actor (whatever an actor carries moves with it).
    bool BuildNavigation()
    {
        if (!m_Sections.navigationEnabled) return true;
        NavMeshSource source;
        std::vector<const LevelComponent*> parts; // the component of each part of the source
        for (const LevelComponent& c : m_Components)
        {
            const auto* collider = dynamic_cast<const Collider*>(c.component);
            if (collider == nullptr || !collider->IsEnabled() || collider->m_IsTrigger ||
                !WillBeActive(c.objectIndex) || UnderBody(c.objectIndex) ||
                IsCarriedByActor(collider->GetObject()))
                continue;
            source.BeginPart("the " + c.type->name + " of \"" + collider->GetObject().GetName() + "\"");
            // Grows in step with BeginPart, so the part number in a build failure also finds the
            // component in the file.
            parts.push_back(&c);
            AddColliderGeometry(*collider, source);
        }
        // A level without static colliders loads without a mesh: m_NavMesh stays null, and Commit
        // passes that on.
        if (source.IsEmpty()) return true;
        NavMeshBuildError failure;
        m_NavMesh = NavMesh::Build(source, m_Sections.navigation, failure);
        if (m_NavMesh != nullptr) return true;
        // A part of 0 or more means that one collider is to blame, so the error can point at that
        // component. A negative one concerns the level as a whole and is handled below.
        if (failure.part >= 0)
        {
            const auto part = static_cast<std::size_t>(failure.part);
            PathScope at(m_State, {"objects", std::to_string(parts[part]->objectIndex), "components",
                                   std::to_string(parts[part]->index)});
            return Context(m_Root).Fail(source.parts[part].name +
                                        " cannot be part of the navigation mesh: " + failure.what +
                                        " (check its settings and the position, rotation and "
                                        "scale of its object and the object's parents)");
        }
        std::string message =
            "the navigation mesh could not be built from the static colliders: " + failure.what;
        if (failure.kind == NavMeshBuildError::Kind::NoGround)
            message +=
                "; this concerns the whole level: is there a floor among its static colliders (enabled, "
                "not triggers, on active objects, not part of a PhysicsBody and not carried by an Actor)?";
        // If the file has no "navigation" section, the pointer cannot lead there, so the message
        // itself says where the limits belong.
        if (failure.kind == NavMeshBuildError::Kind::Limits && !m_Sections.navigationGiven)
            message += " under \"navigation\"";
        message += " (\"navigation\": {\"enabled\": false} loads the level without one)";
        // Points at the section when the file has one, otherwise at the document's root, since
        // /navigation would not exist.
        if (!m_Sections.navigationGiven) return Context(m_Root).Fail(message);
        PathScope at(m_State, {"navigation"});
        return Context(m_Root).Fail(message);
    }

    // Moves the gathered results into the runtime's services and then activates the objects. It
    // runs once and leaves the gathered values moved from. The services come first, so that a
    // component starting on activation finds the globals, the mesh and the assets in place.
    bool Commit()
    {
        // Before anything of the level runs, so that they come first in the log.
        for (const std::string& warning : m_State.warnings)
            m_Runtime.GetLog().Warning(warning);
        GlobalVariables& globals = m_Runtime.Service<GlobalVariables>();
        for (auto& [name, value] : m_Sections.globals)
            globals.Names().Set(name, std::move(value));
        // With navigation disabled the service is not called at all. With it enabled the call is
        // made even for a null mesh.
        if (m_Sections.navigationEnabled) m_Runtime.Service<Navigation>().SetMesh(std::move(m_NavMesh));
        if (m_Sections.wallClock) m_Runtime.Service<WallClock>().SetLevelStart(*m_Sections.wallClock);
        CommitLevelAssets(m_Assets);
        if (!m_Timeline.empty())
        {
            Timeline& timeline = m_Runtime.Service<Timeline>();
            for (auto& [t, action] : m_Timeline)
                timeline.Add(t, std::move(action));
        }
        // A size that is not above 0 keeps the screen's present one: if just a width of 1280 is
        // set, the height stays as it was.
        if (m_Sections.screenWidth > 0 || m_Sections.screenHeight > 0)
        {
            Screen& screen = m_Runtime.Service<Screen>();
            screen.SetSize(m_Sections.screenWidth > 0 ? m_Sections.screenWidth : screen.GetWidth(),
                           m_Sections.screenHeight > 0 ? m_Sections.screenHeight : screen.GetHeight());
        }
        // Children first, while their roots are still inactive, so that nothing starts before the
        // whole level is in place; then each root, which creates and enables its subtree.
        for (const LevelObject& entry : m_Objects)
            if (entry.parent >= 0) entry.object->SetActiveQuietly(entry.active);
        for (const LevelObject& entry : m_Objects)
            if (entry.parent < 0) entry.object->SetActiveQuietly(entry.active);
        // Set last, so an exception during activation still leads to Rollback.
        m_Committed = true;
        return true;
    }

    // Destroys the objects created so far, which may be none if parsing failed. The flush follows
    // the loop, so that they are gone before the load returns to its caller, and the list is
    // cleared because its pointers lead nowhere afterwards.
    void Rollback()
    {
        Scene& scene = m_Runtime.GetScene();
        for (const LevelObject& entry : m_Objects)
            scene.Destroy(*entry.object);
        scene.FlushDestroyed();
        m_Objects.clear();
    }

    Runtime& m_Runtime;
    ReadState m_State;
    LevelAssets m_Assets;
    // The parsed file. m_Objects and m_Components hold pointers into it, so it has to outlive the
    // reading steps.
    LevelJson m_Root;
    std::vector<LevelObject> m_Objects; // in file order
    std::vector<std::string> m_ComponentNames;
    std::vector<LevelComponent> m_Components;
    LevelSections m_Sections;
    std::unique_ptr<NavMesh> m_NavMesh;
    std::vector<std::pair<double, std::unique_ptr<TimelineAction>>> m_Timeline; // in file order
    bool m_Committed = false;
};

} // namespace

namespace
{
// Whether this play has loaded its first level; a new play (BeginPlay drops the services) has not.
struct PlayStarted
{
    bool started = false;
};
} // namespace

// Runs one load and reports a failure either through `error` or, when that is null, to the
// runtime's log, but not to both. An exception is turned into the same kind of failure.
bool LoadLevelText(Runtime& runtime, std::string_view text, std::string_view fileLabel,
                   const TypeRegistry& registry, std::string* error)
{
    std::string message;
    bool ok = false;
    try
    {
        // Lives inside the try block, so its destructor has undone a failed load before the error
        // is reported, and before the catch block runs.
        LevelLoad load(runtime, registry, fileLabel);
        ok = load.Run(text);
        if (!ok) message = load.Error();
    }
    catch (const std::exception& e)
    {
        // Nothing of the level survives (the load undoes itself); the caller still gets a message.
        message = std::string(fileLabel) + ": loading failed: " + e.what();
        ok = false;
    }
    if (!ok)
    {
        if (error != nullptr)
            *error = message;
        else
            runtime.GetLog().Error(message);
        return false;
    }
    // The game starts once its first level is in place: the modules' game-wide initialisation.
    PlayStarted& play = runtime.Service<PlayStarted>();
    // A failed load has returned by now and does not count, so the hooks wait for the first level
    // that succeeds. Later levels of the same play skip them.
    if (!play.started)
    {
        // Set before the hooks run: a hook that loads a level itself would otherwise start them
        // all over again.
        play.started = true;
        for (const auto& run : registry.GameStartHooks())
            run(runtime);
    }
    return true;
}

// Reads the whole file first and then follows the same path as LoadLevelText, with the file's path
// as the label in messages. An unreadable file is reported in the same way as a bad level, before
// anything in the runtime changes.
bool LoadLevel(Runtime& runtime, const std::filesystem::path& file, const TypeRegistry& registry,
               std::string* error)
{
    const std::string label = file.string();
    std::string text;
    const std::string failure = ReadLevelFile(file, text);
    if (!failure.empty())
    {
        const std::string message = label + ": the file cannot be read: " + failure;
        if (error != nullptr)
            *error = message;
        else
            runtime.GetLog().Error(message);
        return false;
    }
    return LoadLevelText(runtime, text, label, registry, error);
}

} // namespace vigil
