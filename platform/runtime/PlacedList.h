#pragma once
// Pointers in the order they joined, each able to leave in constant time: a member that leaves
// leaves a gap at its place, and the gaps close in one pass at the next read, so that many leaving
// at once (a teardown) cost one pass rather than one each. Each member keeps its place in a field of
// its own (`Place`), trusted only where the list still holds it there, so a copy's or a stale place
// is harmless.
#include <cstddef>
#include <vector>

namespace vigil
{

template <typename T, std::size_t T::*Place>
class PlacedList
{
public:
    bool Contains(const T* item) const { return item->*Place < m_Items.size() && m_Items[item->*Place] == item; }
    // Joins at the end; false when already listed.
    bool Add(T* item)
    {
        if (Contains(item))
            return false;
        item->*Place = m_Items.size();
        m_Items.push_back(item);
        return true;
    }
    // False when not listed.
    bool Remove(T* item)
    {
        if (!Contains(item))
            return false;
        m_Items[item->*Place] = nullptr;
        ++m_Gaps;
        return true;
    }
    std::size_t Size() const { return m_Items.size() - m_Gaps; }
    // The members in joining order, without gaps.
    const std::vector<T*>& Items() const
    {
        if (m_Gaps > 0)
        {
            std::erase(m_Items, nullptr);
            for (std::size_t i = 0; i < m_Items.size(); ++i)
                m_Items[i]->*Place = i;
            m_Gaps = 0;
        }
        return m_Items;
    }

private:
    mutable std::vector<T*> m_Items; // null at a gap until the next read
    mutable std::size_t m_Gaps = 0;
};

} // namespace vigil
