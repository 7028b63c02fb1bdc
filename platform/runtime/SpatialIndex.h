#pragma once
// Finds the entries within a radius of a point. An entry is a component; its position is its object's
// current world position, so entries may move every frame. The index keeps a uniform grid over the
// ground plane (x, z) and rebuilds it lazily, at most once per change of the scene's transforms, in
// time linear in the entry count; a search then visits only the cells the query circle touches.
// Results come in insertion order, whatever the grid layout.
#include "platform/math/Vec3.h"
#include "platform/runtime/PointerMap.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vigil
{

template <typename T>
class SpatialIndex
{
public:
    static constexpr float DEFAULT_CELL_SIZE = 8.0f;

    explicit SpatialIndex(float cellSize = DEFAULT_CELL_SIZE) : m_CellSize(cellSize > 0.0f ? cellSize : DEFAULT_CELL_SIZE) {}

    // Returns false when the entry is null or already present.
    bool Insert(T* entry)
    {
        if (entry == nullptr || m_Slots.Contains(entry))
            return false;
        m_Slots.Set(entry, m_Entries.size());
        m_Entries.push_back({entry, m_NextSerial++});
        m_Stale = true;
        return true;
    }

    bool Remove(T* entry)
    {
        const std::size_t* slot = m_Slots.Find(entry);
        if (slot == nullptr)
            return false;
        const std::size_t index = *slot;
        m_Slots.Erase(entry);
        if (index + 1 != m_Entries.size())
        {
            m_Entries[index] = m_Entries.back();
            m_Slots.Set(m_Entries[index].entry, index);
        }
        m_Entries.pop_back();
        m_Stale = true;
        return true;
    }

    bool Contains(const T* entry) const { return m_Slots.Contains(entry); }
    std::size_t Size() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }

    // Empties `results`, then fills it with the entries at most `radius` from `point`, leaving out `except`.
    void Find(Vec3 point, float radius, std::vector<T*>& results, const T* except = nullptr)
    {
        results.clear();
        if (m_Entries.empty() || !(radius >= 0.0f) || !point.IsFinite())
            return;
        Refresh();
        const float radiusSq = radius * radius;
        m_Found.clear();
        const auto consider = [&](std::uint32_t index) {
            const Entry& e = m_Entries[index];
            if (e.entry != except && Vec3::SqrDistance(e.position, point) <= radiusSq)
                m_Found.push_back(index);
        };

        const std::int64_t minX = CellOf(point.x - radius), maxX = CellOf(point.x + radius);
        const std::int64_t minZ = CellOf(point.z - radius), maxZ = CellOf(point.z + radius);
        const std::uint64_t cellCount = static_cast<std::uint64_t>(maxX - minX + 1) * static_cast<std::uint64_t>(maxZ - minZ + 1);
        if (!std::isfinite(radius) || cellCount >= m_Entries.size())
        {
            // The circle covers more cells than there are entries: a plain scan is cheaper.
            for (std::uint32_t i = 0; i < m_Entries.size(); ++i)
                consider(i);
        }
        else
        {
            for (std::int64_t x = minX; x <= maxX; ++x)
                for (std::int64_t z = minZ; z <= maxZ; ++z)
                {
                    const Cell* cell = Lookup(Key(x, z));
                    if (cell == nullptr)
                        continue;
                    for (std::uint32_t i = cell->begin; i < cell->end; ++i)
                        consider(m_Sorted[i]);
                }
        }
        std::sort(m_Found.begin(), m_Found.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return m_Entries[a].serial < m_Entries[b].serial; });
        for (std::uint32_t index : m_Found)
            results.push_back(m_Entries[index].entry);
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
    struct Entry
    {
        T* entry;
        std::uint64_t serial;
        Vec3 position{};
        std::uint32_t cell = 0; // slot in the cell table during a rebuild
    };
    // Every 64-bit key is a possible cell, so an unused slot is marked by its own flag.
    struct Cell
    {
        std::uint64_t key = 0;
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        bool used = false;
    };

    std::int64_t CellOf(float v) const
    {
        const double c = std::floor(static_cast<double>(v) / m_CellSize);
        return static_cast<std::int64_t>(std::clamp(c, -1e9, 1e9));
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
    std::size_t Probe(std::uint64_t key) const
    {
        const std::size_t mask = m_Cells.size() - 1;
        std::size_t slot = Hash(key) & mask;
        while (m_Cells[slot].used && m_Cells[slot].key != key)
            slot = (slot + 1) & mask;
        return slot;
    }
    const Cell* Lookup(std::uint64_t key) const
    {
        const Cell& cell = m_Cells[Probe(key)];
        return cell.used ? &cell : nullptr;
    }

    void Refresh()
    {
        const std::uint64_t epoch = m_Entries.front().entry->GetObject().GetScene().GetTransformEpoch();
        if (!m_Stale && epoch == m_Epoch)
            return;
        m_Epoch = epoch;
        m_Stale = false;

        std::size_t capacity = 16;
        while (capacity < m_Entries.size() * 2)
            capacity *= 2;
        m_Cells.assign(capacity, Cell{});
        // Count per cell, then place entries contiguously by cell (a counting sort).
        for (Entry& e : m_Entries)
        {
            e.position = e.entry->GetObject().GetPosition();
            const std::uint64_t key = Key(CellOf(e.position.x), CellOf(e.position.z));
            const std::size_t slot = Probe(key);
            m_Cells[slot].key = key;
            m_Cells[slot].used = true;
            ++m_Cells[slot].end;
            e.cell = static_cast<std::uint32_t>(slot);
        }
        std::uint32_t offset = 0;
        for (Cell& cell : m_Cells)
        {
            const std::uint32_t count = cell.end;
            cell.begin = offset;
            cell.end = offset;
            offset += count;
        }
        m_Sorted.resize(m_Entries.size());
        for (std::uint32_t i = 0; i < m_Entries.size(); ++i)
            m_Sorted[m_Cells[m_Entries[i].cell].end++] = i;
    }

    float m_CellSize;
    std::vector<Entry> m_Entries;
    PointerMap<T> m_Slots; // entry -> its place in m_Entries
    std::vector<Cell> m_Cells;
    std::vector<std::uint32_t> m_Sorted;
    std::vector<std::uint32_t> m_Found;
    mutable std::vector<const Entry*> m_Ordered;
    std::uint64_t m_NextSerial = 1;
    std::uint64_t m_Epoch = 0;
    bool m_Stale = true;
};

} // namespace vigil
