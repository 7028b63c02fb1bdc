#include "platform/scene/Scene.h"

#include <algorithm>
#include <iterator>

namespace vigil
{

Scene::Scene(Runtime* runtime) : m_Runtime(runtime) {}

Scene::~Scene()
{
    Clear();
    for (MovedCursor* cursor : m_MovedCursors)
        cursor->m_Scene = nullptr;
}

// ---- the journal of moved objects ---------------------------------------------------------------

namespace
{
// Once the readers have all passed this many entries (and half the journal), they are dropped.
constexpr std::size_t MOVED_TRIM_MIN = 1024;
// The journal holds at most this many entries, or four per object if more: a reader further
// behind than half of that is told it fell behind, and what only it still needed is dropped.
constexpr std::size_t MOVED_LIMIT_MIN = 4096;
} // namespace

void MovedCursor::Close()
{
    if (m_Scene != nullptr)
        m_Scene->CloseCursor(*this);
}

void Scene::OpenCursor(MovedCursor& cursor)
{
    if (cursor.m_Scene != this)
    {
        cursor.Close();
        m_MovedCursors.push_back(&cursor);
        cursor.m_Scene = this;
    }
    cursor.m_Next = m_MovedNext;
    cursor.m_Behind = true;
    // Room for every object to move once, so that the first moves of a warm world allocate nothing.
    m_Moved.reserve(std::max<std::size_t>(256, m_Objects.size()));
}

void Scene::CloseCursor(MovedCursor& cursor)
{
    std::erase(m_MovedCursors, &cursor);
    cursor.m_Scene = nullptr;
    TrimMoved();
}

void Scene::JournalMoved(SceneObject& object)
{
    const std::uint64_t serial = object.m_MovedSerial;
    if (serial >= m_MovedBase)
    {
        // Listed and not yet read by any cursor: every cursor will find it where it is.
        if (serial >= m_MovedReadMark)
            return;
        m_Moved[static_cast<std::size_t>(serial - m_MovedBase)] = nullptr;
    }
    const std::size_t limit = std::max(MOVED_LIMIT_MIN, 4 * m_Objects.size());
    if (m_Moved.size() >= limit && !m_MovedReading)
    {
        for (MovedCursor* cursor : m_MovedCursors)
            if (!cursor->m_Behind && m_MovedNext - cursor->m_Next > limit / 2)
            {
                cursor->m_Behind = true;
                cursor->m_Next = m_MovedNext;
            }
        TrimMoved();
    }
    object.m_MovedSerial = m_MovedNext++;
    m_Moved.push_back(&object);
}

void Scene::ForgetMoved(SceneObject& object)
{
    const std::uint64_t serial = object.m_MovedSerial;
    if (serial >= m_MovedBase && serial < m_MovedNext)
        m_Moved[static_cast<std::size_t>(serial - m_MovedBase)] = nullptr;
    object.m_MovedSerial = 0;
}

void Scene::TrimMoved()
{
    if (m_MovedReading)
        return;
    // A cursor that is behind needs no entries: its reader looks at everything anyway.
    std::uint64_t low = m_MovedNext;
    for (const MovedCursor* cursor : m_MovedCursors)
        if (!cursor->m_Behind)
            low = std::min(low, cursor->m_Next);
    if (low == m_MovedNext)
    {
        m_Moved.clear(); // keeps its capacity
        m_MovedBase = m_MovedNext;
        return;
    }
    const std::size_t drop = static_cast<std::size_t>(low - m_MovedBase);
    if (drop >= MOVED_TRIM_MIN && 2 * drop >= m_Moved.size())
    {
        m_Moved.erase(m_Moved.begin(), m_Moved.begin() + static_cast<std::ptrdiff_t>(drop));
        m_MovedBase = low;
    }
}

void Scene::Clear()
{
    // Unloading: every object is disabled and destroyed, so components release what they hold.
    // Handlers may make new objects while this runs; go on until none is left.
    while (!m_Roots.empty())
    {
        const std::vector<SceneObject*> roots = m_Roots;
        for (SceneObject* root : roots)
            Destroy(*root);
        FlushDestroyed();
    }
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent)
{
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject& object = *owned;
    ++m_StructureVersion;
    object.m_LifeSlot = m_Life.Acquire();
    object.m_OwnerIndex = m_Objects.size();
    m_Objects.push_back(std::move(owned));
    if (parent != nullptr && &parent->GetScene() == this)
    {
        object.m_Parent = parent;
        parent->m_Children.push_back(&object);
        object.m_ActiveInHierarchy = parent->m_ActiveInHierarchy;
        // A child made under an object on its way out goes with it.
        if (IsBeingDestroyed(*parent))
        {
            object.m_DestroyRequested = true;
            object.m_Dying = parent->m_Dying;
        }
    }
    else
    {
        m_Roots.push_back(&object);
    }
    return object;
}

namespace
{
// What a copy of a hierarchy made of each original part, for re-pointing references.
struct CopyMap
{
    std::vector<std::pair<const SceneObject*, SceneObject*>> objects;
    std::vector<std::pair<const Component*, Component*>> components;

    template <typename T, typename U>
    static U* Lookup(const std::vector<std::pair<const T*, U*>>& pairs, const T* original)
    {
        const auto it = std::lower_bound(pairs.begin(), pairs.end(), original,
                                         [](const auto& pair, const T* key) { return pair.first < key; });
        return it != pairs.end() && it->first == original ? it->second : nullptr;
    }
    void Sort()
    {
        std::sort(objects.begin(), objects.end());
        std::sort(components.begin(), components.end());
    }
};

// Re-points every reference of a copied component (and of the records inside it) that points into
// the original hierarchy at the matching part of the copy; references outside it stay as they are.
class CopyRetargeter final : public FieldVisitor
{
public:
    explicit CopyRetargeter(const CopyMap& map) : m_Map(map) {}

protected:
    void Visit(std::string_view, FieldType, void*) override {}
    void VisitRef(std::string_view, FieldType, void*, RefField& ref) override
    {
        if (const Component* component = ref.TargetComponent())
        {
            if (Component* copy = CopyMap::Lookup(m_Map.components, component))
                ref.Retarget(nullptr, copy);
        }
        else if (const SceneObject* object = ref.TargetObject())
        {
            if (SceneObject* copy = CopyMap::Lookup(m_Map.objects, object))
                ref.Retarget(copy, nullptr);
        }
    }
    void VisitRecord(std::string_view, FieldType, void*, Describable& record) override { record.Describe(*this); }

private:
    const CopyMap& m_Map;
};
} // namespace

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent, const std::string* name)
{
    // Build the whole copy under an inactive root, then activate once so that every component is
    // created and enabled after all of its siblings and children exist.
    struct Copy
    {
        static void Contents(const SceneObject& from, SceneObject& to, CopyMap& map)
        {
            to.m_Tag = from.m_Tag;
            to.m_Layer = from.m_Layer;
            to.m_LocalScale = from.m_LocalScale;
            map.objects.emplace_back(&from, &to);
            for (std::size_t i = 0; i < from.m_Components.size(); ++i)
            {
                const auto copier = from.m_Copiers[i];
                const Component& c = *from.m_Components[i];
                if (copier != nullptr && !c.m_DestroyRequested)
                    map.components.emplace_back(&c, &to.Attach(copier(c), copier, c.m_Kind));
            }
        }
        static void Children(Scene& scene, const SceneObject& from, SceneObject& to, CopyMap& map)
        {
            for (const SceneObject* child : from.m_Children)
            {
                if (child->m_DestroyRequested)
                    continue;
                SceneObject& copy = scene.CreateObject(child->m_Name, &to);
                copy.m_ActiveSelf = child->m_ActiveSelf;
                copy.m_ActiveInHierarchy = false;
                copy.m_LocalPosition = child->m_LocalPosition;
                copy.m_LocalRotation = child->m_LocalRotation;
                Contents(*child, copy, map);
                Children(scene, *child, copy, map);
            }
        }
    };

    // Made as a root and parented at the end: a parent inside the original must not be copied into itself.
    SceneObject& root = CreateObject(name != nullptr ? *name : original.m_Name + " (Clone)", nullptr);
    root.m_ActiveSelf = false;
    root.m_ActiveInHierarchy = false;
    if (parent != nullptr)
    {
        root.m_LocalPosition = original.m_LocalPosition;
        root.m_LocalRotation = original.m_LocalRotation;
    }
    else
    {
        root.m_LocalPosition = original.GetPosition();
        root.m_LocalRotation = original.GetRotation();
    }
    CopyMap map;
    Copy::Contents(original, root, map);
    Copy::Children(*this, original, root, map);
    // A template's parts refer to each other (an item's icon, its label): the copy's refer to its own.
    map.Sort();
    CopyRetargeter retarget(map);
    for (const auto& [from, to] : map.components)
        to->Describe(retarget);
    if (parent != nullptr && &parent->GetScene() == this)
        root.SetParent(parent, false);
    root.MarkTransformDirty();
    root.SetActiveQuietly(original.m_ActiveSelf);
    return root;
}

void Scene::Destroy(SceneObject& object)
{
    if (object.m_DestroyRequested || &object.GetScene() != this)
        return;
    object.m_DestroyRequested = true;
    m_DestroyObjects.push_back(&object);
}

void Scene::Destroy(Component& component)
{
    if (component.m_DestroyRequested || component.m_Object == nullptr)
        return;
    component.m_DestroyRequested = true;
    m_DestroyComponents.push_back(&component);
}

void Scene::FlushDestroyed()
{
    if (m_DestroyComponents.empty() && m_DestroyObjects.empty())
        return;
    std::vector<Component*>& components = m_FlushComponents;
    std::vector<SceneObject*>& objects = m_FlushObjects;
    // OnDestroy handlers may destroy more: repeat until nothing is pending.
    while (!m_DestroyComponents.empty() || !m_DestroyObjects.empty())
    {
        components.swap(m_DestroyComponents);
        objects.swap(m_DestroyObjects);

        for (Component* c : components)
            if (!c->m_Object->m_DestroyRequested)
                DestroyComponentNow(*c);

        // An object whose ancestor is also going is destroyed with that ancestor.
        std::erase_if(objects, [](SceneObject* o) {
            for (SceneObject* p = o->m_Parent; p != nullptr; p = p->m_Parent)
                if (p->m_DestroyRequested)
                    return true;
            return false;
        });
        for (SceneObject* o : objects)
            DestroyNow(*o);
        FreeDestroyed(objects);
        components.clear();
        objects.clear();
    }
}

void Scene::CollectDestroyOrder(SceneObject& object, std::vector<SceneObject*>& out)
{
    out.push_back(&object);
    for (SceneObject* child : object.m_Children)
        CollectDestroyOrder(*child, out);
}

void Scene::DestroyComponentNow(Component& c)
{
    SetLive(c, false);
    if (c.m_Created && !c.m_DestroyCalled)
    {
        c.m_DestroyCalled = true;
        c.OnDestroy();
    }
    SceneObject& owner = *c.m_Object;
    m_Life.Release(c.m_LifeSlot);
    for (std::size_t i = 0; i < owner.m_Components.size(); ++i)
    {
        if (owner.m_Components[i].get() == &c)
        {
            owner.m_Components.erase(owner.m_Components.begin() + static_cast<std::ptrdiff_t>(i));
            owner.m_Copiers.erase(owner.m_Copiers.begin() + static_cast<std::ptrdiff_t>(i));
            ++owner.m_ComponentVersion;
            owner.RefreshKindBits();
            break;
        }
    }
}

void Scene::DestroyNow(SceneObject& object)
{
    // Disable the whole subtree first (OnDisable), then OnDestroy everywhere; then references to any
    // of it read as gone. The subtree is marked before any handler runs, so a handler that destroys,
    // reparents or creates objects in it cannot queue work on memory freed at the end of the round.
    object.m_ActiveSelf = false;
    object.RefreshActiveInHierarchy();
    std::vector<SceneObject*>& order = m_DestroyOrder;
    order.clear();
    CollectDestroyOrder(object, order);
    for (SceneObject* o : order)
    {
        o->m_DestroyRequested = true;
        o->m_Dying = true;
        for (auto& c : o->m_Components)
            c->m_DestroyRequested = true;
    }
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        SceneObject* o = order[k];
        for (std::size_t i = 0; i < o->m_Components.size(); ++i)
        {
            Component& c = *o->m_Components[i];
            SetLive(c, false); // in case a disable handler re-enabled something
            if (c.m_Created && !c.m_DestroyCalled)
            {
                c.m_DestroyCalled = true;
                c.OnDestroy();
            }
        }
    }
    // Handlers may have added children to the subtree (marked as dying when made): they go too.
    order.clear();
    CollectDestroyOrder(object, order);
    ReleaseLives(order);
    // The object leaves its parent's children (or the roots) when the round is freed, with the
    // others of the round that share that list: one pass over the list, not one per object.
    ++(object.m_Parent != nullptr ? object.m_Parent->m_DyingChildren : m_DyingRoots);
    order.clear();
}

void Scene::ReleaseLives(const std::vector<SceneObject*>& order)
{
    for (SceneObject* o : order)
    {
        for (auto& c : o->m_Components)
        {
            UnlistFromTicks(*c);
            m_Life.Release(c->m_LifeSlot);
        }
        m_Life.Release(o->m_LifeSlot);
    }
}

void Scene::FreeDestroyed(const std::vector<SceneObject*>& tops)
{
    // Requests made during the round for things inside a freed subtree would point at freed memory.
    std::erase_if(m_DestroyObjects, [](SceneObject* o) { return o->m_Dying; });
    std::erase_if(m_DestroyComponents, [](Component* c) { return c->m_Object->m_Dying; });
    // Out of the lists that held the round's subtrees, keeping the order of the rest. A list that
    // lost one object loses it by a search of pointers; one that lost several, in a single pass.
    for (SceneObject* top : tops)
    {
        std::uint32_t& dying = top->m_Parent != nullptr ? top->m_Parent->m_DyingChildren : m_DyingRoots;
        if (dying == 0)
            continue; // already compacted for an earlier object of the round
        auto& siblings = top->m_Parent != nullptr ? top->m_Parent->m_Children : m_Roots;
        if (dying == 1)
            siblings.erase(std::find(siblings.begin(), siblings.end(), top));
        else
            std::erase_if(siblings, [](const SceneObject* o) { return o->m_Dying; });
        dying = 0;
    }
    // Walked again: a later handler of the round may have made objects inside an earlier subtree.
    std::vector<SceneObject*>& order = m_DestroyOrder;
    order.clear();
    for (SceneObject* top : tops)
        CollectDestroyOrder(*top, order);
    ReleaseLives(order);
    for (SceneObject* o : order)
    {
        o->m_Parent = nullptr;
        TakeObject(*o).reset();
    }
    order.clear();
}

bool Scene::IsBeingDestroyed(const SceneObject& object) const
{
    for (const SceneObject* o = &object; o != nullptr; o = o->m_Parent)
        if (o->m_DestroyRequested)
            return true;
    return false;
}

std::unique_ptr<SceneObject> Scene::TakeObject(SceneObject& object)
{
    const std::size_t index = object.m_OwnerIndex;
    std::unique_ptr<SceneObject> owned = std::move(m_Objects[index]);
    if (index + 1 != m_Objects.size())
    {
        m_Objects[index] = std::move(m_Objects.back());
        m_Objects[index]->m_OwnerIndex = index;
    }
    m_Objects.pop_back();
    return owned;
}

namespace
{
// Depth-first, in hierarchy order, without heap allocation (these run from graphs every frame).
template <typename Match>
SceneObject* SearchTree(const std::vector<SceneObject*>& level, bool includeInactive, const Match& match)
{
    for (SceneObject* o : level)
    {
        if (!includeInactive && !o->IsActiveInHierarchy())
            continue;
        if (!o->IsDestroyed() && match(*o))
            return o;
        if (SceneObject* found = SearchTree(o->GetChildren(), includeInactive, match))
            return found;
    }
    return nullptr;
}

void CollectTree(const std::vector<SceneObject*>& level, const std::string& tag, std::vector<SceneObject*>& out)
{
    for (SceneObject* o : level)
    {
        if (!o->IsActiveInHierarchy())
            continue;
        if (!o->IsDestroyed() && o->GetTag() == tag)
            out.push_back(o);
        CollectTree(o->GetChildren(), tag, out);
    }
}
} // namespace

SceneObject* Scene::Find(const std::string& name, bool includeInactive) const
{
    return SearchTree(m_Roots, includeInactive, [&](const SceneObject& o) { return o.GetName() == name; });
}

SceneObject* Scene::FindByPath(std::string_view path) const
{
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    if (first.empty())
        return nullptr;
    SceneObject* root = SearchTree(m_Roots, false, [&](const SceneObject& o) { return o.GetName() == first; });
    if (root == nullptr || slash == std::string_view::npos)
        return root;
    return root->FindChild(path.substr(slash + 1));
}

SceneObject* Scene::FindWithTag(const std::string& tag) const
{
    return SearchTree(m_Roots, false, [&](const SceneObject& o) { return o.GetTag() == tag; });
}

void Scene::FindAllWithTag(const std::string& tag, std::vector<SceneObject*>& out) const
{
    out.clear();
    CollectTree(m_Roots, tag, out);
}

void Scene::SetLive(Component& c, bool live)
{
    if (c.m_Live == live)
        return;
    c.m_Live = live;
    ++m_StructureVersion;
    if (live)
    {
        if (c.Ticks())
            ListForTicks(c);
        c.OnEnable();
    }
    else
    {
        UnlistFromTicks(c);
        c.OnDisable();
    }
}

namespace
{
// A component waiting for the next rebuild of the tick list keeps its place among the waiting ones
// as -2 - place; -1 means not listed.
std::int32_t PendingTickIndex(std::size_t place) { return -2 - static_cast<std::int32_t>(place); }

bool TickBefore(const Component* a, const Component* b)
{
    return a->ExecutionOrder() != b->ExecutionOrder() ? a->ExecutionOrder() < b->ExecutionOrder()
                                                      : a->GetTickSerial() < b->GetTickSerial();
}
} // namespace

void Scene::ListForTicks(Component& c)
{
    c.m_TickSerial = m_NextTickSerial++;
    c.m_TickIndex = PendingTickIndex(m_TickPending.size());
    m_TickPending.push_back(&c);
    m_TickListDirty = true;
}

void Scene::UnlistFromTicks(Component& c)
{
    // Either list leaves a null behind, so that a frame that disables or destroys many components
    // costs one pass at the next rebuild.
    if (c.m_TickIndex >= 0)
        m_TickList[static_cast<std::size_t>(c.m_TickIndex)] = nullptr;
    else if (c.m_TickIndex <= PendingTickIndex(0))
        m_TickPending[static_cast<std::size_t>(PendingTickIndex(0) - c.m_TickIndex)] = nullptr;
    else
        return;
    m_TickListDirty = true;
    c.m_TickIndex = -1;
}

void Scene::RebuildTickList()
{
    std::erase(m_TickList, nullptr);
    std::erase(m_TickPending, nullptr);
    const auto before = TickBefore;
    std::sort(m_TickPending.begin(), m_TickPending.end(), before);
    // Merged through a kept buffer: std::inplace_merge would take a fresh one each time, and
    // components are enabled and disabled every frame (scent markers, for one).
    m_TickMerge.clear();
    const std::size_t needed = m_TickList.size() + m_TickPending.size();
    if (m_TickMerge.capacity() < needed)
        m_TickMerge.reserve(needed + needed / 2); // with room, so a list that grows slowly seldom reallocates
    std::merge(m_TickList.begin(), m_TickList.end(), m_TickPending.begin(), m_TickPending.end(),
               std::back_inserter(m_TickMerge), before);
    m_TickList.swap(m_TickMerge);
    m_TickPending.clear();
    for (std::size_t i = 0; i < m_TickList.size(); ++i)
        m_TickList[i]->m_TickIndex = static_cast<std::int32_t>(i);
    m_TickListDirty = false;
}

void Scene::Tick(TickPhase phase)
{
    if (m_TickListDirty)
        RebuildTickList();
    // Components enabled during this walk wait for the next tick; disabled ones leave a null behind.
    const std::size_t count = m_TickList.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Component* c = m_TickList[i];
        if (c == nullptr)
            continue;
        if (!c->m_Started)
        {
            c->m_Started = true;
            c->OnStart();
            if (m_TickList[i] != c)
                continue;
        }
        switch (phase)
        {
        case TickPhase::PhysicsStep:
            c->OnPhysicsStep();
            break;
        case TickPhase::Update:
            c->OnUpdate();
            break;
        case TickPhase::LateUpdate:
            c->OnLateUpdate();
            break;
        }
    }
}

} // namespace vigil
