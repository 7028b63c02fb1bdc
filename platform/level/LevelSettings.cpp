// The level file's "settings": named settings assets of registered kinds, read in two passes so that
// they may name one another whatever their order in the file.
#include "platform/level/LevelAssets.h"
#include "platform/level/ReadContext.h"
#include "platform/level/TypeRegistry.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace vigil
{

namespace
{

// The settings assets a record names directly; with `clear`, it unnames them as well.
class SettingsTargets final : public FieldVisitor
{
public:
    explicit SettingsTargets(bool clear = false) : m_Clear(clear) {}
    // Plain pointers that keep nothing alive: use them only while something else owns the assets.
    std::vector<const SettingsAsset*> targets;

protected:
    void Visit(std::string_view, FieldType, void*) override {}
    // Descends with the same visitor, so an asset named inside a nested record is collected, or
    // cleared, like one named at the top.
    void VisitRecord(std::string_view, FieldType, void*, Describable& record) override { record.Describe(*this); }
    void VisitSettings(std::string_view, FieldType, void*, SettingsField& settings) override
    {
        // The target is noted before the field is cleared, as afterwards it could no longer be
        // asked for. A field that names nothing adds nothing.
        if (const SettingsAsset* target = settings.Target()) targets.push_back(target);
        if (m_Clear) settings.Clear();
    }

private:
    bool m_Clear;
};

// Refused assets may name each other round in a ring, which must still come apart, or they would
// never be freed.
void Unlink(const std::vector<std::shared_ptr<SettingsAsset>>& made)
{
    for (const auto& each : made)
    {
        // Only the clearing matters here; the collected targets are dropped. The caller's list
        // still owns every asset, so none is destroyed while the loop is describing them.
        SettingsTargets clear(true);
        each->Describe(clear);
    }
}

// Assets that named each other round in a ring would keep each other alive for ever. The walk keeps
// its own stack: a file may chain many thousands of settings one to the next.
bool CheckCycles(ReadState& state, const LevelJson& json, const std::vector<std::shared_ptr<SettingsAsset>>& made)
{
    enum : char
    {
        UNSEEN,
        WALKING,
        DONE
    };
    std::unordered_map<const SettingsAsset*, char> seen;
    std::unordered_map<const SettingsAsset*, std::size_t> own; // this level's, by place in `made`
    own.reserve(made.size());
    for (std::size_t i = 0; i < made.size(); ++i)
        own.emplace(made[i].get(), i);
    struct Step
    {
        const SettingsAsset* asset;
        std::vector<const SettingsAsset*> targets;
        std::size_t next = 0;
    };
    std::vector<Step> chain; // the assets being walked, each naming the next
    // Starts the walk of `asset`; the asset itself when that closes a ring.
    const auto enter = [&](const SettingsAsset* asset) -> const SettingsAsset*
    {
        char& mark = seen[asset];
        if (mark == WALKING) return asset;
        if (mark == DONE) return nullptr;
        // Assets of earlier levels were checked when those loaded.
        const auto place = own.find(asset);
        if (place == own.end()) return nullptr;
        mark = WALKING;
        SettingsTargets targets;
        made[place->second]->Describe(targets);
        chain.push_back({asset, std::move(targets.targets)});
        return nullptr;
    };
    for (const auto& asset : made)
    {
        const SettingsAsset* ring = enter(asset.get());
        while (ring == nullptr && !chain.empty())
        {
            Step& top = chain.back();
            if (top.next < top.targets.size())
            {
                const SettingsAsset* target = top.targets[top.next++];
                ring = enter(target);
                continue;
            }
            seen[top.asset] = DONE;
            chain.pop_back();
        }
        if (ring == nullptr) continue;
        std::string names;
        for (auto it = std::find_if(chain.begin(), chain.end(), [ring](const Step& s) { return s.asset == ring; });
             it != chain.end(); ++it)
            names += it->asset->GetName() + " -> ";
        names += ring->GetName();
        Unlink(made);
        PathStep at(state, ring->GetName());
        ReadContext context(state, json[ring->GetName()]);
        return context.Fail("settings that name each other in a ring: " + names);
    }
    return true;
}

} // namespace

// Failures in the first pass return without Unlink, since no field has been read and so no asset
// names another yet. From the second pass on, every failure unlinks all that was made.
bool ReadLevelSettings(ReadState& state, const LevelJson& json, LevelAssets& assets)
{
    PathStep at(state, "settings");
    ReadContext context(state, json);
    if (!json.is_object())
        return context.Expected("an object of settings by name, {\"AdsBanner\": {\"type\": ..., fields...}}");
    const TypeRegistry& registry = state.registry;
    std::vector<std::shared_ptr<SettingsAsset>> made;
    // First every asset is made, so that a field may name one declared further down.
    for (auto it = json.begin(); it != json.end(); ++it)
    {
        PathStep entry(state, it.key());
        ReadContext asset(state, it.value());
        if (it.key().empty()) return asset.Fail("a settings asset's name may not be empty");
        if (!it.value().is_object()) return asset.Expected("an object with \"type\"");
        const auto type = it.value().find("type");
        if (type == it.value().end()) return asset.Fail("missing \"type\"");
        if (!type->is_string())
            return asset.FailAt("type", "expected a settings type name, found " + ReadContext::Describe(*type));
        const TypeRegistry::SettingsType* kind = registry.FindSettings(type->get_ref<const std::string&>());
        if (kind == nullptr)
            return asset.FailAt("type", UnknownNameMessage("settings type", type->get_ref<const std::string&>(),
                                                           registry.SettingsNames(), "known"));
        made.push_back(kind->make());
        // The asset takes its JSON key as its name, which both the lookups by name and
        // CheckCycles' way back into json rely on.
        made.back()->Declare(it.key(), kind->name);
        assets.settings.Add(made.back());
    }
    // Counts along with the iterator: both passes go through the same unchanged object in the same
    // order, so made[i] is the asset of the current key.
    std::size_t i = 0;
    for (auto it = json.begin(); it != json.end(); ++it, ++i)
    {
        PathStep entry(state, it.key());
        // "type" is passed along because the first pass has already used it and it is not one of
        // the asset's own fields.
        if (ReadContext(state, it.value()).ReadFields(*made[i], made[i]->GetTypeName(), {"type"})) continue;
        Unlink(made);
        return false;
    }
    // Rings can be judged only now that every asset has its fields; a reference further down could
    // still close one.
    return CheckCycles(state, json, made);
}

// The result points into the registry's own list, so do not hold it across a later AddSettings,
// which may overwrite that entry.
const TypeRegistry::SettingsType* TypeRegistry::FindSettings(std::string_view name) const
{
    for (const SettingsType& s : m_Settings)
        if (s.name == name) return &s;
    return nullptr;
}

std::vector<std::string> TypeRegistry::SettingsNames() const
{
    std::vector<std::string> names;
    for (const SettingsType& s : m_Settings)
        names.push_back(s.name);
    return names;
}

// Registering a name again replaces the earlier type in place, so names stay unique and keep their
// order. It also registers the reader for fields of refType, which turns a name in the file into a
// bound asset.
void TypeRegistry::AddSettings(SettingsType type, FieldType refType, BindSettingsFn bind)
{
    // Copied before type is moved from; the reader below keeps a copy of its own, as it runs long
    // after this call.
    const std::string name = type.name;
    const auto found = std::find_if(m_Settings.begin(), m_Settings.end(), [&name](const SettingsType& s) { return s.name == name; });
    if (found != m_Settings.end())
        *found = std::move(type);
    else
        m_Settings.push_back(std::move(type));
    Reader(refType,
           [name, bind](ReadContext& context, void* field)
           {
               const LevelJson& value = context.Value();
               // A null in the file is passed to bind as no asset, and bind's answer is returned
               // as it is.
               if (value.is_null()) return bind(field, nullptr);
               if (!value.is_string()) return context.Expected("the name of a settings asset of type " + name);
               const std::string& assetName = value.get_ref<const std::string&>();
               const LevelAssets* assets = context.State().assets;
               // Without assets in the state every name counts as undeclared, and the message then
               // has no names to list.
               const SettingsAssets::Handle asset = assets != nullptr ? assets->FindSettings(assetName) : nullptr;
               if (asset == nullptr)
                   return context.Fail(UnknownNameMessage("settings asset", assetName,
                                                          assets != nullptr ? assets->SettingsNames() : std::vector<std::string>{},
                                                          "declared"));
               // A refusal here is reported as a type mismatch: the asset exists, but its type is
               // not the one this field takes. The last path step serves as the field's name in
               // the message.
               if (bind(field, asset)) return true;
               const std::string field_ = context.State().path.empty() ? std::string("the field") : context.State().path.back();
               return context.Fail(field_ + " names \"" + assetName + "\", which is a " + asset->GetTypeName() + ", not a " +
                                   name);
           });
}

} // namespace vigil
