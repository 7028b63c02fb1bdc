#include "perception/core/SensorList.h"

namespace vigil
{

// The default constructor, which gives the default senses, is defined beside them
// (perception/senses/DefaultSenses.cpp): the core knows no sense.

void SensorList::Enable(Perception& perception)
{
    m_Perception = &perception;
    for (auto& sensor : m_Sensors)
        if (sensor)
            sensor->Enable(perception);
}

void SensorList::Disable(Perception& perception)
{
    m_Perception = &perception;
    for (auto& sensor : m_Sensors)
        if (sensor)
            sensor->Disable(perception);
}

void SensorList::Update()
{
    for (std::size_t i = 0; i < m_Sensors.size(); ++i)
        if (m_Sensors[i])
            m_Sensors[i]->Update();
}

void SensorList::PhysicsStep()
{
    for (std::size_t i = 0; i < m_Sensors.size(); ++i)
        if (m_Sensors[i])
            m_Sensors[i]->PhysicsStep();
}

void SensorList::DrawGizmos(Perception& perception)
{
    for (auto& sensor : m_Sensors)
        if (sensor)
            sensor->DrawGizmos(perception);
}

} // namespace vigil
