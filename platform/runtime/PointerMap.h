#pragma once
// A map from pointers to indexes for indexes that entries join and leave all the time: open
// addressing with linear probing and backward-shift deletion in one array, so once it has grown to
// the number of entries it holds, inserting and erasing allocate nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vigil
{

template <typename T>
class PointerMap
{
public:
    // The index stored for `key`, or null.
    std::size_t* Find(const T* key)
    {
        if (m_Count == 0 || key == nullptr)
            return nullptr;
        for (std::size_t i = Home(key);; i = Next(i))
        {
            if (m_Slots[i].key == key)
                return &m_Slots[i].value;
            if (m_Slots[i].key == nullptr)
                return nullptr;
        }
    }
    const std::size_t* Find(const T* key) const { return const_cast<PointerMap*>(this)->Find(key); }
    bool Contains(const T* key) const { return Find(key) != nullptr; }

    // Stores `value` under `key` (not null), replacing an earlier value.
    void Set(const T* key, std::size_t value)
    {
        if ((m_Count + 1) * 4 > m_Slots.size() * 3)
            Grow();
        for (std::size_t i = Home(key);; i = Next(i))
        {
            if (m_Slots[i].key == key)
            {
                m_Slots[i].value = value;
                return;
            }
            if (m_Slots[i].key == nullptr)
            {
                m_Slots[i] = {key, value};
                ++m_Count;
                return;
            }
        }
    }

    // False when the key was not there.
    bool Erase(const T* key)
    {
        if (m_Count == 0 || key == nullptr)
            return false;
        std::size_t i = Home(key);
        while (m_Slots[i].key != key)
        {
            if (m_Slots[i].key == nullptr)
                return false;
            i = Next(i);
        }
        // Shift back the entries of the run after the hole that may sit in it.
        for (std::size_t j = Next(i);; j = Next(j))
        {
            if (m_Slots[j].key == nullptr)
                break;
            const std::size_t home = Home(m_Slots[j].key);
            const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!between)
            {
                m_Slots[i] = m_Slots[j];
                i = j;
            }
        }
        m_Slots[i] = {};
        --m_Count;
        return true;
    }

    std::size_t Size() const { return m_Count; }

private:
    struct Slot
    {
        const T* key = nullptr;
        std::size_t value = 0;
    };

    std::size_t Next(std::size_t i) const { return (i + 1) & (m_Slots.size() - 1); }
    std::size_t Home(const T* key) const
    {
        auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        bits ^= bits >> 29;
        bits *= 0xBF58476D1CE4E5B9ull; // mixes the low bits, which allocation alignment leaves equal
        return static_cast<std::size_t>(bits >> 32) & (m_Slots.size() - 1);
    }
    void Grow()
    {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        m_Count = 0;
        for (const Slot& slot : old)
            if (slot.key != nullptr)
                Set(slot.key, slot.value);
    }

    std::vector<Slot> m_Slots; // size 0 or a power of two
    std::size_t m_Count = 0;
};

} // namespace vigil
