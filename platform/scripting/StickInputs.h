#pragma once
// The sticks of a runtime (runtime.Service<StickInputs>()): a stick adds itself while it is shown
// and removes itself before it goes.
#include "platform/math/Vec2.h"
#include "platform/scripting/StickInput.h"

#include <algorithm>
#include <vector>

namespace vigil
{

class StickInputs
{
public:
    void Add(StickInput* stick)
    {
        if (stick != nullptr && std::find(m_Sticks.begin(), m_Sticks.end(), stick) == m_Sticks.end())
            m_Sticks.push_back(stick);
    }
    void Remove(StickInput* stick) { std::erase(m_Sticks, stick); }

    // The first registered stick's value; zero without one.
    Vec2 Current() const { return m_Sticks.empty() ? Vec2{} : m_Sticks.front()->Value(); }
    const std::vector<StickInput*>& All() const { return m_Sticks; }

private:
    std::vector<StickInput*> m_Sticks;
};

} // namespace vigil
