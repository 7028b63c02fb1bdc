#pragma once
// A map from object or component identities (never 0) to small values, for per-frame caches on hot
// paths: open addressing with linear probing in one array. Clear keeps the storage, so once the map
// has grown to the number of distinct keys it sees, looking up and storing allocate nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vigil
{

template <typename T>
class IdMap
{
public:
    // The value stored under `id`, or null.
    T* Find(std::int32_t id)
    {
        if (m_Count == 0 || id == 0)
            return nullptr;
        for (std::size_t i = Home(id);; i = (i + 1) & Mask())
        {
            Slot& slot = m_Slots[i];
            if (slot.id == id)
                return &slot.value;
            if (slot.id == 0)
                return nullptr;
        }
    }
    const T* Find(std::int32_t id) const { return const_cast<IdMap*>(this)->Find(id); }

    // The value under `id`, default-constructed when new. `id` must not be 0.
    T& Insert(std::int32_t id)
    {
        if ((m_Count + 1) * 4 > m_Slots.size() * 3)
            Grow();
        for (std::size_t i = Home(id);; i = (i + 1) & Mask())
        {
            Slot& slot = m_Slots[i];
            if (slot.id == id)
                return slot.value;
            if (slot.id == 0)
            {
                slot.id = id;
                slot.value = T{};
                ++m_Count;
                return slot.value;
            }
        }
    }

    // Makes room for `count` keys up front, so the first ones stored allocate nothing.
    void Reserve(std::size_t count)
    {
        while (count * 4 > m_Slots.size() * 3)
            Grow();
    }

    void Clear()
    {
        for (Slot& slot : m_Slots)
            slot.id = 0;
        m_Count = 0;
    }
    std::size_t Size() const { return m_Count; }

private:
    struct Slot
    {
        std::int32_t id = 0;
        T value{};
    };

    std::size_t Mask() const { return m_Slots.size() - 1; }
    std::size_t Home(std::int32_t id) const
    {
        // Fibonacci hashing spreads the consecutive identities objects get.
        return static_cast<std::size_t>((static_cast<std::uint32_t>(id) * 2654435769u) >> 7) & Mask();
    }
    void Grow()
    {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        m_Count = 0;
        for (const Slot& slot : old)
            if (slot.id != 0)
                Insert(slot.id) = slot.value;
    }

    std::vector<Slot> m_Slots; // size is 0 or a power of two
    std::size_t m_Count = 0;
};

} // namespace vigil
