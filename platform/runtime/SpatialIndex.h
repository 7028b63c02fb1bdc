#pragma once
// Finds the entries within a radius of a point. An entry is a component; its position is its object's
// current world position, so entries may move every frame. The index keeps a uniform grid over the
// ground plane (x, z), each cell chaining its entries through arrays parallel to them. It follows its entries'
// objects through the scene's journal of moved objects (Scene::ReadMoved): before a search, only the
// entries whose objects moved since the last one are re-read and, when they crossed into another
// cell, moved there; everything is re-read when the journal cannot tell (the first search, or after
// falling far behind) or when about half the entries or more may have moved. A search then visits only the cells the query circle touches.
// Results come in insertion order, whatever the grid layout. Once the index has grown to the number of
// entries it holds, inserting, removing, moving and searching allocate nothing.
#include "platform/math/Vec3.h"
#include "platform/runtime/PointerMap.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace vigil
{

template <typename T>
class SpatialIndex
{
public:
    static constexpr float DEFAULT_CELL_SIZE = 8.0f;

    explicit SpatialIndex(float cellSize = DEFAULT_CELL_SIZE) : m_CellSize(cellSize > 0.0f ? cellSize : DEFAULT_CELL_SIZE) {}
    SpatialIndex(const SpatialIndex&) = delete;
    SpatialIndex& operator=(const SpatialIndex&) = delete;

    // Returns false when the entry is null or already present.
    bool Insert(T* entry)
    {
        if (entry == nullptr || m_Slots.Contains(entry))
            return false;
        const auto index = static_cast<std::uint32_t>(m_Entries.size());
        m_Slots.Set(entry, index);
        Entry e;
        e.entry = entry;
        e.object = &entry->GetObject();
        e.serial = m_NextSerial++;
        m_Entries.push_back(e);
        m_Nodes.push_back({});
        // No more cells than entries are in use: at half load the table never fills.
        if (2 * m_Entries.size() > m_Cells.size())
            GrowCells();
        LinkObject(index);
        Place(index);
        return true;
    }

    bool Remove(T* entry)
    {
        const std::size_t* slot = m_Slots.Find(entry);
        if (slot == nullptr)
            return false;
        const auto index = static_cast<std::uint32_t>(*slot);
        m_Slots.Erase(entry);
        Unplace(index);
        UnlinkObject(index);
        const auto last = static_cast<std::uint32_t>(m_Entries.size() - 1);
        if (index != last)
            MoveEntry(last, index);
        m_Entries.pop_back();
        m_Nodes.pop_back();
        return true;
    }

    bool Contains(const T* entry) const { return m_Slots.Contains(entry); }
    std::size_t Size() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }

    // Empties `results`, then fills it with the entries at most `radius` from `point`, leaving out `except`.
    void Find(Vec3 point, float radius, std::vector<T*>& results, const T* except = nullptr)
    {
        Prepare();
        FindPrepared(point, radius, results, m_Found, except);
    }

    // Brings the entries up to date with their objects, so that FindPrepared may run on several
    // threads at once until something moves again.
    void Prepare()
    {
        if (!m_Entries.empty())
            Refresh();
    }
    // Find on an index prepared since anything last moved, with a scratch list of the caller's: it
    // only reads the index.
    void FindPrepared(Vec3 point, float radius, std::vector<T*>& results,
                      std::vector<std::pair<std::uint64_t, std::uint32_t>>& found, const T* except = nullptr) const
    {
        results.clear();
        if (m_Entries.empty() || !(radius >= 0.0f) || !point.IsFinite())
            return;
        const float radiusSq = radius * radius;
        const std::size_t* exceptSlot = except != nullptr ? m_Slots.Find(except) : nullptr;
        const std::uint32_t skip = exceptSlot != nullptr ? static_cast<std::uint32_t>(*exceptSlot) : NONE;
        found.clear();

        const std::int64_t minX = CellOf(point.x - radius), maxX = CellOf(point.x + radius);
        const std::int64_t minZ = CellOf(point.z - radius), maxZ = CellOf(point.z + radius);
        const std::uint64_t cellCount = static_cast<std::uint64_t>(maxX - minX + 1) * static_cast<std::uint64_t>(maxZ - minZ + 1);
        if (!std::isfinite(radius) || cellCount >= m_Entries.size())
        {
            // The circle covers more cells than there are entries: a plain scan is cheaper.
            for (std::uint32_t i = 0; i < m_Entries.size(); ++i)
                if (i != skip && Vec3::SqrDistance(m_Nodes[i].position, point) <= radiusSq)
                    found.emplace_back(m_Entries[i].serial, i);
        }
        else
        {
            for (std::int64_t x = minX; x <= maxX; ++x)
                for (std::int64_t z = minZ; z <= maxZ; ++z)
                {
                    const Cell* cell = Lookup(Key(x, z));
                    if (cell == nullptr)
                        continue;
                    for (std::uint32_t i = cell->head; i != NONE; i = m_Nodes[i].next)
                        if (i != skip && Vec3::SqrDistance(m_Nodes[i].position, point) <= radiusSq)
                            found.emplace_back(m_Entries[i].serial, i);
                }
        }
        std::sort(found.begin(), found.end());
        for (const auto& f : found)
            results.push_back(m_Entries[f.second].entry);
    }

    // Calls fn(entry) for every entry in insertion order.
    template <typename F>
    void ForEach(F&& fn) const
    {
        m_Ordered.clear();
        for (const Entry& e : m_Entries)
            m_Ordered.push_back(&e);
        std::sort(m_Ordered.begin(), m_Ordered.end(), [](const Entry* a, const Entry* b) { return a->serial < b->serial; });
        for (const Entry* e : m_Ordered)
            fn(e->entry);
    }

private:
    static constexpr std::uint32_t NONE = 0xFFFFFFFFu;

    struct Entry
    {
        T* entry = nullptr;
        const SceneObject* object = nullptr;
        std::uint64_t serial = 0;
        std::uint64_t key = 0;         // of its cell
        bool placed = false;           // in a cell
        std::uint32_t prev = NONE;     // the entry before it in its cell; NONE for the first
        std::uint32_t sameNext = NONE; // the next entry of the same object
    };
    // What a search reads of an entry, parallel to m_Entries.
    struct Node
    {
        Vec3 position{}; // as of the last read of its object
        std::uint32_t next = NONE; // the next entry in its cell
    };
    // Every 64-bit key is a possible cell, so an unused slot is marked by its own flag.
    struct Cell
    {
        std::uint64_t key = 0;
        std::uint32_t head = NONE; // its first entry
        bool used = false;
    };

    std::int64_t CellOf(float v) const
    {
        const double c = std::floor(static_cast<double>(v) / m_CellSize);
        // A position that is not a number matches no search; any cell will do.
        return c == c ? static_cast<std::int64_t>(std::clamp(c, -1e9, 1e9)) : 0;
    }
    static std::uint64_t Key(std::int64_t x, std::int64_t z)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
    }
    static std::uint64_t Hash(std::uint64_t key)
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdull;
        key ^= key >> 33;
        return key;
    }
    std::size_t Home(std::uint64_t key) const { return Hash(key) & (m_Cells.size() - 1); }
    std::size_t Next(std::size_t slot) const { return (slot + 1) & (m_Cells.size() - 1); }
    std::size_t Probe(std::uint64_t key) const
    {
        std::size_t slot = Home(key);
        while (m_Cells[slot].used && m_Cells[slot].key != key)
            slot = Next(slot);
        return slot;
    }
    const Cell* Lookup(std::uint64_t key) const
    {
        if (m_Cells.empty())
            return nullptr;
        const Cell& cell = m_Cells[Probe(key)];
        return cell.used ? &cell : nullptr;
    }

    // The cell with this key, made when missing.
    Cell& CellAt(std::uint64_t key)
    {
        Cell& cell = m_Cells[Probe(key)];
        if (!cell.used)
            cell = Cell{key, NONE, true};
        return cell;
    }
    // Takes out the empty cell with this key (backward-shift deletion).
    void EraseCell(std::uint64_t key)
    {
        std::size_t i = Probe(key);
        for (std::size_t j = Next(i);; j = Next(j))
        {
            if (!m_Cells[j].used)
                break;
            const std::size_t home = Home(m_Cells[j].key);
            const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!between)
            {
                m_Cells[i] = m_Cells[j];
                i = j;
            }
        }
        m_Cells[i] = Cell{};
    }
    void GrowCells()
    {
        m_OldCells.swap(m_Cells);
        m_Cells.assign(std::max<std::size_t>(16, 2 * m_OldCells.size()), Cell{});
        for (const Cell& cell : m_OldCells)
            if (cell.used)
                m_Cells[Probe(cell.key)] = cell;
        m_OldCells.clear();
    }

    // Reads the entry's position and puts it in the cell it is in now.
    void Place(std::uint32_t index)
    {
        Entry& e = m_Entries[index];
        const Vec3 p = e.object->GetPosition();
        m_Nodes[index].position = p;
        const std::uint64_t key = Key(CellOf(p.x), CellOf(p.z));
        if (e.placed && e.key == key)
            return;
        if (e.placed)
            Unplace(index);
        Cell& cell = CellAt(key);
        e.key = key;
        e.placed = true;
        e.prev = NONE;
        m_Nodes[index].next = cell.head;
        if (cell.head != NONE)
            m_Entries[cell.head].prev = index;
        cell.head = index;
    }
    void Unplace(std::uint32_t index)
    {
        Entry& e = m_Entries[index];
        const std::uint32_t next = m_Nodes[index].next;
        if (next != NONE)
            m_Entries[next].prev = e.prev;
        if (e.prev != NONE)
        {
            m_Nodes[e.prev].next = next;
        }
        else
        {
            Cell& cell = m_Cells[Probe(e.key)];
            cell.head = next;
            if (next == NONE)
                EraseCell(e.key);
        }
        e.placed = false;
    }

    // Entries of the same object are chained from m_ByObject through Entry::sameNext.
    void LinkObject(std::uint32_t index)
    {
        Entry& e = m_Entries[index];
        if (std::size_t* first = m_ByObject.Find(e.object))
        {
            e.sameNext = static_cast<std::uint32_t>(*first);
            *first = index;
        }
        else
        {
            e.sameNext = NONE;
            m_ByObject.Set(e.object, index);
        }
    }
    // The link that points at entry `index`: the object's first, or the sameNext of an entry before it.
    std::uint32_t* LinkTo(std::uint32_t index, std::size_t*& first)
    {
        first = m_ByObject.Find(m_Entries[index].object);
        if (*first == index)
            return nullptr;
        std::uint32_t at = static_cast<std::uint32_t>(*first);
        while (m_Entries[at].sameNext != index)
            at = m_Entries[at].sameNext;
        return &m_Entries[at].sameNext;
    }
    void UnlinkObject(std::uint32_t index)
    {
        const Entry& e = m_Entries[index];
        std::size_t* first = nullptr;
        if (std::uint32_t* link = LinkTo(index, first))
            *link = e.sameNext;
        else if (e.sameNext != NONE)
            *first = e.sameNext;
        else
            m_ByObject.Erase(e.object);
    }
    // Moves entry `from` to the free place `to`, keeping every reference to it.
    void MoveEntry(std::uint32_t from, std::uint32_t to)
    {
        std::size_t* first = nullptr;
        if (std::uint32_t* link = LinkTo(from, first))
            *link = to;
        else
            *first = to;
        m_Entries[to] = m_Entries[from];
        m_Nodes[to] = m_Nodes[from];
        const Entry& e = m_Entries[to];
        m_Slots.Set(e.entry, to);
        if (e.placed)
        {
            if (e.prev != NONE)
                m_Nodes[e.prev].next = to;
            else
                m_Cells[Probe(e.key)].head = to;
            if (m_Nodes[to].next != NONE)
                m_Entries[m_Nodes[to].next].prev = to;
        }
    }

    void Refresh()
    {
        Scene& scene = m_Entries.front().object->GetScene();
        const std::uint64_t epoch = scene.GetTransformEpoch();
        if (m_Moved.GetScene() != &scene)
            scene.OpenCursor(m_Moved);
        else if (epoch == m_Epoch)
            return;
        m_Epoch = epoch;
        // When most entries may have moved, reading them all in order is cheaper than looking each up.
        const bool journal = scene.ReadMoved(
            m_Moved,
            [this](const SceneObject& object) {
                if (const std::size_t* first = m_ByObject.Find(&object))
                    for (auto i = static_cast<std::uint32_t>(*first); i != NONE; i = m_Entries[i].sameNext)
                        Place(i);
            },
            std::max<std::size_t>(64, m_Entries.size() / 2));
        if (!journal)
            for (std::uint32_t i = 0; i < m_Entries.size(); ++i)
                Place(i);
    }

    float m_CellSize;
    std::vector<Entry> m_Entries;
    std::vector<Node> m_Nodes;          // parallel to m_Entries
    PointerMap<T> m_Slots;              // entry -> its place in m_Entries
    PointerMap<SceneObject> m_ByObject; // object -> its first entry
    std::vector<Cell> m_Cells;          // open addressing, a power of two at least twice the entries
    std::vector<Cell> m_OldCells;       // scratch of GrowCells
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_Found; // (serial, entry)
    mutable std::vector<const Entry*> m_Ordered;
    std::uint64_t m_NextSerial = 1;
    std::uint64_t m_Epoch = 0;
    MovedCursor m_Moved;
};

} // namespace vigil
