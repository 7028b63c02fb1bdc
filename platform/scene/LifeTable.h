#pragma once
// Generations of the scene's live objects and components. A weak reference records a slot and the
// generation it saw; destroying the owner bumps the generation, so old references read as gone
// even after the slot is reused.
#include <cstdint>
#include <vector>

namespace vigil
{

class LifeTable
{
public:
    struct Slot
    {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
    };

    Slot Acquire()
    {
        std::uint32_t index;
        if (!m_Free.empty())
        {
            index = m_Free.back();
            m_Free.pop_back();
        }
        else
        {
            index = static_cast<std::uint32_t>(m_Generations.size());
            m_Generations.push_back(1);
        }
        return {index, m_Generations[index]};
    }

    void Release(Slot slot)
    {
        if (slot.index < m_Generations.size() && m_Generations[slot.index] == slot.generation)
        {
            ++m_Generations[slot.index];
            m_Free.push_back(slot.index);
        }
    }

    bool IsAlive(Slot slot) const
    {
        return slot.generation != 0 && slot.index < m_Generations.size() &&
               m_Generations[slot.index] == slot.generation;
    }

private:
    std::vector<std::uint32_t> m_Generations;
    std::vector<std::uint32_t> m_Free;
};

} // namespace vigil
