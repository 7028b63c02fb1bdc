/*
 * Implements a scene node that links activation, component start-up, hierarchy and a cached world
 * transform. Edits to the transform write local values and mark the node and its descendants
 * dirty; the world values are computed again on the next read, parent first. Activation runs
 * top-down: a node combines its own flag with its parent's result, switches its components, then
 * passes on to its children. Both paths report to the owning scene, through its epoch, structure
 * version and journal of moved objects. Component handlers may run in the middle of a walk and
 * change the same objects, so state is written before they are called and checked again
 * afterwards.
 */
#include "platform/scene/SceneObject.h"

#include "platform/scene/Scene.h"

#include <algorithm>
#include <atomic>

namespace vigil
{

namespace
{
// Identities are unique for the whole process, like an engine's instance ids; they carry no state.
std::atomic<std::int32_t> g_NextInstanceId{1};

float SafeDivide(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
// Works per axis, so a parent flattened on one axis gives 0 there instead of infinity: (6, 5, 4)
// by (2, 0, 1) is (3, 0, 4).
Vec3 SafeDivide(Vec3 a, Vec3 b) { return {SafeDivide(a.x, b.x), SafeDivide(a.y, b.y), SafeDivide(a.z, b.z)}; }
} // namespace

// Objects and components draw from this one counter, so their ids never coincide. Relaxed order is
// enough because only uniqueness matters.
std::int32_t NextInstanceId() { return g_NextInstanceId.fetch_add(1, std::memory_order_relaxed); }

SceneObject::SceneObject(Scene& scene, std::string name)
    : m_Scene(&scene), m_InstanceId(NextInstanceId()), m_Name(std::move(name))
{
}

// The journal holds plain pointers, so the entry must go before the memory does. The scene must
// still be alive here.
SceneObject::~SceneObject() { m_Scene->ForgetMoved(*this); }

const LifeTable* SceneObject::GetLifeTable() const { return &m_Scene->GetLifeTable(); }

void SceneObject::SetLayer(int layer)
{
    m_Layer = std::clamp(layer, 0, LAYER_COUNT - 1);
    m_Scene->BumpStructureVersion();
}

void SceneObject::SetActive(bool active)
{
    if (m_ActiveSelf == active)
        return;
    SetActiveQuietly(active);
    if (m_ActiveSelf == active) // else a component's handler switched it back, and told of that itself
        m_Scene->EventActiveChange.Raise(*this, active);
}

void SceneObject::SetActiveQuietly(bool active)
{
    if (m_ActiveSelf == active)
        return;
    // Written before the refresh, so handlers read the new value and a nested call with the same
    // value returns at once.
    m_ActiveSelf = active;
    m_Scene->BumpStructureVersion();
    RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy()
{
    // Reads the parent's cached result rather than climbing the chain, so a parent must be
    // refreshed before its children.
    const bool active = m_ActiveSelf && (m_Parent == nullptr || m_Parent->m_ActiveInHierarchy);
    if (active == m_ActiveInHierarchy)
        return;
    m_ActiveInHierarchy = active;
    // Callbacks may add components or children: walk by index over what exists now.
    const std::size_t componentCount = m_Components.size();
    // Components added by a callback lie beyond the saved count and are started by their own add
    // call; the second bound covers a list that shrank.
    for (std::size_t i = 0; i < componentCount && i < m_Components.size(); ++i)
    {
        Component& c = *m_Components[i];
        if (m_ActiveInHierarchy != active)
            break; // a callback flipped the object again; that call finishes the walk
        if (active)
            StartComponent(c);
        else
            m_Scene->SetLive(c, false);
    }
    // A child's handlers may reparent it or its siblings: walk a copy, and skip any child that has
    // left this object meanwhile (it was refreshed by its reparenting).
    const std::vector<SceneObject*> children = m_Children;
    for (SceneObject* child : children)
        if (child->m_Parent == this)
            child->RefreshActiveInHierarchy();
}

void SceneObject::StartComponent(Component& c)
{
    if (!m_ActiveInHierarchy || c.m_DestroyRequested)
        return;
    if (!c.m_Created)
    {
        // Set before the call, so an OnCreate that switches the object off and on again cannot be
        // entered twice.
        c.m_Created = true;
        c.OnCreate();
    }
    // OnCreate may have disabled the component, deactivated the object or asked for destruction,
    // so all three are tested again.
    if (c.m_Enabled && m_ActiveInHierarchy && !c.m_DestroyRequested)
        m_Scene->SetLive(c, true);
}

Component& SceneObject::Attach(std::unique_ptr<Component> component, Copier copier, FieldType kind)
{
    Component& c = *component;
    c.m_Object = this;
    c.m_Kind = kind;
    c.m_LifeSlot = m_Scene->m_Life.Acquire();
    c.m_InstanceId = NextInstanceId();
    m_Components.push_back(std::move(component));
    // Pushed for every component, even when null, to keep the indices of both lists in step.
    m_Copiers.push_back(copier);
    ++m_ComponentVersion;
    m_Scene->BumpStructureVersion();
    m_KindBits |= KindBit(kind);
    return c;
}

void SceneObject::RefreshKindBits()
{
    // Kinds may share a bit, so removing one component cannot simply clear its bit; the mask is
    // rebuilt from those that remain.
    m_KindBits = 0;
    for (const auto& c : m_Components)
        m_KindBits |= KindBit(c->m_Kind);
}

SceneObject* SceneObject::FindChild(std::string_view path) const
{
    const SceneObject* at = this;
    while (at != nullptr)
    {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty())
            return nullptr;
        const SceneObject* found = nullptr;
        for (const SceneObject* child : at->m_Children)
            if (child->m_Name == name)
            {
                found = child;
                break;
            }
        if (slash == std::string_view::npos)
            return const_cast<SceneObject*>(found);
        // Only the first match is followed, without backtracking: with two children named "Arm",
        // where just the second has a "Hand", "Arm/Hand" gives null. A null here ends the loop.
        at = found;
        path.remove_prefix(slash + 1);
    }
    return nullptr;
}

bool SceneObject::IsChildOf(const SceneObject& other) const
{
    for (const SceneObject* o = this; o != nullptr; o = o->m_Parent)
        if (o == &other)
            return true;
    return false;
}

SceneObject& SceneObject::GetRoot()
{
    SceneObject* o = this;
    while (o->m_Parent != nullptr)
        o = o->m_Parent;
    return *o;
}

bool SceneObject::SetParent(SceneObject* parent, bool keepWorld)
{
    if (parent == m_Parent)
        return true;
    m_Scene->BumpStructureVersion();
    if (parent != nullptr && (parent->IsChildOf(*this) || &parent->GetScene() != m_Scene))
        return false;
    // Objects on their way out stay where they are, so their subtree is freed whole.
    if (m_Scene->IsBeingDestroyed(*this) || (parent != nullptr && m_Scene->IsBeingDestroyed(*parent)))
        return false;
    // Read before relinking, because a dirty world transform is computed through the current
    // parent.
    const Vec3 worldPosition = GetPosition();
    const Quat worldRotation = GetRotation();
    const Vec3 worldScale = GetLossyScale();

    auto& oldSiblings = m_Parent != nullptr ? m_Parent->m_Children : m_Scene->m_Roots;
    // Relies on the object being in exactly one list, its parent's children or the scene's roots;
    // erasing at end() would be undefined.
    oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), this));
    m_Parent = parent;
    (parent != nullptr ? parent->m_Children : m_Scene->m_Roots).push_back(this);

    if (keepWorld)
    {
        if (parent != nullptr)
        {
            const Quat pr = parent->GetRotation();
            // Undoes the parent's offset, rotation and scale in that order. With an unrotated
            // parent at x = 10 and scale 2, world x = 14 becomes local x = 2.
            m_LocalPosition = SafeDivide(pr.InverseRotate(worldPosition - parent->GetPosition()), parent->GetLossyScale());
            m_LocalRotation = pr.Inverse() * worldRotation;
            m_LocalScale = SafeDivide(worldScale, parent->GetLossyScale());
        }
        else
        {
            m_LocalPosition = worldPosition;
            m_LocalRotation = worldRotation;
            m_LocalScale = worldScale;
        }
    }
    // Needed without keepWorld too, since the same local values now mean another place. It
    // precedes the activation refresh so that handlers see the new transform.
    MarkTransformDirty();
    RefreshActiveInHierarchy();
    return true;
}

std::size_t SceneObject::GetSiblingIndex() const
{
    const auto& siblings = m_Parent != nullptr ? m_Parent->m_Children : m_Scene->m_Roots;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void SceneObject::SetSiblingIndex(std::size_t index)
{
    auto& siblings = m_Parent != nullptr ? m_Parent->m_Children : m_Scene->m_Roots;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // Clamped after the removal, so the index counts the other siblings: in A, B, C, moving A to 2
    // or to 9 gives B, C, A.
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void SceneObject::MarkTransformDirty()
{
    // Every descendant's world transform depends on this one.
    ++m_Scene->m_TransformEpoch;
    m_WorldDirty = true;
    ++m_TransformVersion;
    m_Scene->NoteMoved(*this);
    // Goes down even into children that are already dirty, because their versions and journal
    // entries must record this change as well.
    for (SceneObject* child : m_Children)
        child->MarkTransformDirty();
}

void SceneObject::UpdateWorld() const
{
    // A clean object implies clean ancestors, since marking reaches every descendant; the
    // recursion can stop here.
    if (!m_WorldDirty)
        return;
    if (m_Parent != nullptr)
    {
        m_Parent->UpdateWorld();
        m_WorldPosition = m_Parent->m_WorldPosition + m_Parent->m_WorldRotation * Vec3::Scale(m_Parent->m_WorldScale, m_LocalPosition);
        m_WorldRotation = m_Parent->m_WorldRotation * m_LocalRotation;
        // Scales multiply per axis, so the skew of a rotated child under an unevenly scaled parent
        // is not represented.
        m_WorldScale = Vec3::Scale(m_Parent->m_WorldScale, m_LocalScale);
    }
    else
    {
        m_WorldPosition = m_LocalPosition;
        m_WorldRotation = m_LocalRotation;
        m_WorldScale = m_LocalScale;
    }
    m_WorldDirty = false;
}

void SceneObject::SetLocalPosition(Vec3 p)
{
    m_LocalPosition = p;
    MarkTransformDirty();
}

void SceneObject::SetLocalRotation(Quat r)
{
    m_LocalRotation = r.Normalized();
    MarkTransformDirty();
}

void SceneObject::SetLocalScale(Vec3 s)
{
    m_LocalScale = s;
    MarkTransformDirty();
}

Vec3 SceneObject::GetPosition() const
{
    UpdateWorld();
    return m_WorldPosition;
}

Quat SceneObject::GetRotation() const
{
    UpdateWorld();
    return m_WorldRotation;
}

Vec3 SceneObject::GetLossyScale() const
{
    UpdateWorld();
    return m_WorldScale;
}

void SceneObject::SetPosition(Vec3 p)
{
    if (m_Parent != nullptr)
        m_LocalPosition = SafeDivide(m_Parent->GetRotation().InverseRotate(p - m_Parent->GetPosition()), m_Parent->GetLossyScale());
    else
        m_LocalPosition = p;
    MarkTransformDirty();
}

void SceneObject::SetRotation(Quat r)
{
    r = r.Normalized();
    // The parent's rotation times this local value gives r back.
    m_LocalRotation = m_Parent != nullptr ? m_Parent->GetRotation().Inverse() * r : r;
    MarkTransformDirty();
}

void SceneObject::SetPositionAndRotation(Vec3 p, Quat r)
{
    SetPosition(p);
    SetRotation(r);
}

void SceneObject::LookAt(Vec3 worldPoint, Vec3 up)
{
    const Vec3 d = worldPoint - GetPosition();
    // A point at the object's own position gives no direction, so the rotation is left alone.
    if (d.Normalized() != Vec3::Zero())
        SetRotation(Quat::LookRotation(d, up));
}

Vec3 SceneObject::TransformPoint(Vec3 local) const
{
    UpdateWorld();
    return m_WorldPosition + m_WorldRotation * Vec3::Scale(m_WorldScale, local);
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const
{
    UpdateWorld();
    // Reverses TransformPoint step by step; an axis with zero world scale comes back as 0,
    // whatever went in.
    return SafeDivide(m_WorldRotation.InverseRotate(world - m_WorldPosition), m_WorldScale);
}

} // namespace vigil
