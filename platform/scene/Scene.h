#pragma once
// The scene owns every scene object and drives the component life cycle: activation, the three
// ticks in execution order, and destruction at the end of the frame.
#include "platform/scene/Event.h"
#include "platform/scene/LifeTable.h"
#include "platform/scene/SceneObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;
class Scene;

// A reader's place in its scene's journal of moved objects (Scene::ReadMoved). Each reader keeps
// its own; the scene knows its open cursors, so it can drop what all of them have read. A cursor and
// its scene may go in either order.
class MovedCursor
{
public:
    MovedCursor() = default;
    MovedCursor(const MovedCursor&) = delete;
    MovedCursor& operator=(const MovedCursor&) = delete;
    ~MovedCursor() { Close(); }

    // The scene this cursor reads, or null.
    Scene* GetScene() const { return m_Scene; }
    void Close();

private:
    friend class Scene;
    Scene* m_Scene = nullptr;
    std::uint64_t m_Next = 0; // serial of the first entry not yet read
    bool m_Behind = true;     // never read, or fell too far behind: the next read reports it
};

class Scene
{
public:
    explicit Scene(Runtime* runtime = nullptr);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // The runtime this scene belongs to; null for a scene made on its own (tests of the scene alone).
    Runtime* GetRuntime() const { return m_Runtime; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // A deep copy of `original` and its descendants with their components (settings copied, runtime
    // state fresh). The copy is named like the original with " (Clone)" appended, unless a name is given.
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr, const std::string* name = nullptr);
    // Marks for destruction at the end of the frame (FlushDestroyed); descendants go with it.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Destroys everything marked so far: each marked subtree in the order it was marked is disabled,
    // then gets OnDestroy, then reads as gone; what its handlers mark goes in a further round. The
    // round's objects stay in their parents' children (destroyed and inactive, as during the frame)
    // until the round ends, when they all leave at once and are freed: each list of children that
    // loses objects is walked once a round, however many it loses.
    void FlushDestroyed();
    // Whether the object or an ancestor has been marked for destruction (pending or being freed).
    bool IsBeingDestroyed(const SceneObject& object) const;
    // Destroys every object at once (an unload); the scene stays usable.
    void Clear();

    // Root objects in creation order.
    const std::vector<SceneObject*>& GetRoots() const { return m_Roots; }
    std::size_t GetObjectCount() const { return m_Objects.size(); }
    // First active object with this name, searching roots and their descendants in order.
    SceneObject* Find(const std::string& name, bool includeInactive = false) const;
    // The first active object named by the path's first piece (as Find), then down its children by
    // the rest ("Guard/Head/Eyes", see SceneObject::FindChild); null when a piece is empty or missing.
    SceneObject* FindByPath(std::string_view path) const;
    SceneObject* FindWithTag(const std::string& tag) const;
    void FindAllWithTag(const std::string& tag, std::vector<SceneObject*>& out) const;
    // First active-and-enabled component of a kind anywhere in the scene.
    template <typename T>
    T* FindComponent(bool includeInactive = false) const;

    // Runs one tick over every live component, in execution order.
    void Tick(TickPhase phase);

    // Bumps whenever any object's transform changes; lets spatial structures skip rebuilds.
    std::uint64_t GetTransformEpoch() const { return m_TransformEpoch; }
    // Bumps whenever objects or components come, go, switch on or off, or change layer or parent:
    // with the transform epoch, a reader can tell that nothing in the scene changed since it looked.
    std::uint64_t GetStructureVersion() const { return m_StructureVersion; }
    void BumpStructureVersion() { ++m_StructureVersion; }

    // Opens `cursor` on this scene (closing it wherever it was open); its first read reports it behind.
    void OpenCursor(MovedCursor& cursor);
    // Calls visit(SceneObject&) for every live object whose world transform changed since the
    // cursor's last read, once each however often it moved (ordered by when they moved, each at one
    // of its moves); a change to an object counts for each of its descendants. Returns false, visiting nothing, when
    // the cursor is behind (it has never read, or it fell so far behind that the scene dropped what
    // it had not read), or when more than `most` entries wait (a reader that would rather look at
    // everything than at that many): the reader must then look at everything it holds. Either way
    // the cursor is up to date afterwards. Allocates nothing. The cursor must be open on this scene.
    template <typename F>
    bool ReadMoved(MovedCursor& cursor, F&& visit, std::size_t most = SIZE_MAX);

    const LifeTable& GetLifeTable() const { return m_Life; }

    // Raised after an object's own active flag changed through SetActive (not SetActiveQuietly), once
    // its components and children have been switched: the runtime traces it as EventActiveChange.
    Event<SceneObject&, bool> EventActiveChange;

private:
    friend class SceneObject;
    friend class Component;

    void SetLive(Component& component, bool live);
    void ListForTicks(Component& component);
    void UnlistFromTicks(Component& component);
    void RebuildTickList();
    void DestroyNow(SceneObject& object);
    void ReleaseLives(const std::vector<SceneObject*>& order);
    void FreeDestroyed(const std::vector<SceneObject*>& tops);
    void DestroyComponentNow(Component& component);
    void CollectDestroyOrder(SceneObject& object, std::vector<SceneObject*>& out);
    std::unique_ptr<SceneObject> TakeObject(SceneObject& object);
    // The journal of moved objects: `object` changed its world transform.
    void NoteMoved(SceneObject& object)
    {
        if (!m_MovedCursors.empty())
            JournalMoved(object);
    }
    void JournalMoved(SceneObject& object);
    void ForgetMoved(SceneObject& object);
    void CloseCursor(MovedCursor& cursor);
    void TrimMoved();
    friend class MovedCursor;

    Runtime* m_Runtime;
    LifeTable m_Life;
    std::vector<std::unique_ptr<SceneObject>> m_Objects; // ownership, unordered
    std::vector<SceneObject*> m_Roots;

    std::vector<Component*> m_TickList; // sorted by (order, serial); null entries are pending removal
    std::vector<Component*> m_TickPending;
    std::vector<Component*> m_TickMerge; // scratch of RebuildTickList, kept for its capacity
    bool m_TickListDirty = false;
    std::uint64_t m_NextTickSerial = 1;

    std::vector<SceneObject*> m_DestroyObjects;
    std::vector<Component*> m_DestroyComponents;
    std::vector<SceneObject*> m_FlushObjects; // scratch of FlushDestroyed and DestroyNow, kept warm
    std::vector<Component*> m_FlushComponents;
    std::vector<SceneObject*> m_DestroyOrder;
    std::uint32_t m_DyingRoots = 0; // roots destroyed in this round of a flush, not yet taken out
    std::uint64_t m_TransformEpoch = 1;
    std::uint64_t m_StructureVersion = 1;

    // Entry k holds the object with serial m_MovedBase + k, or null once that object moved again
    // (its newer entry is later) or was destroyed. Each object has at most one live entry.
    std::vector<SceneObject*> m_Moved;
    std::uint64_t m_MovedBase = 1;     // serial of m_Moved[0]
    std::uint64_t m_MovedNext = 1;     // serial of the next entry
    std::uint64_t m_MovedReadMark = 1; // entries from here on have been read by no cursor yet
    std::vector<MovedCursor*> m_MovedCursors;
    bool m_MovedReading = false; // a read is walking the journal: it must not be trimmed meanwhile
};

template <typename F>
bool Scene::ReadMoved(MovedCursor& cursor, F&& visit, std::size_t most)
{
    const std::uint64_t end = m_MovedNext;
    const bool behind = cursor.m_Behind || end - cursor.m_Next > most;
    const std::uint64_t begin = cursor.m_Next;
    cursor.m_Next = end;
    cursor.m_Behind = false;
    // Set before visiting: an object that moves again while visited gets a new entry.
    m_MovedReadMark = end;
    if (!behind)
    {
        m_MovedReading = true;
        for (std::uint64_t serial = begin; serial < end; ++serial)
            if (SceneObject* object = m_Moved[static_cast<std::size_t>(serial - m_MovedBase)])
                visit(*object);
        m_MovedReading = false;
    }
    TrimMoved();
    return !behind;
}

template <typename T>
T* Scene::FindComponent(bool includeInactive) const
{
    for (SceneObject* root : m_Roots)
        if (T* found = root->GetComponentInChildren<T>(includeInactive))
            if (includeInactive || found->IsActiveAndEnabled())
                return found;
    return nullptr;
}

} // namespace vigil
