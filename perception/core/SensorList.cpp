#include "perception/core/SensorList.h"

#include "perception/senses/SensorFeel.h"
#include "perception/senses/SensorHear.h"
#include "perception/senses/SensorSee.h"
#include "perception/senses/SensorSmell.h"

namespace vigil
{

SensorList::SensorList()
{
    m_Sensors.emplace_back(std::make_unique<SensorSee>());
    m_Sensors.emplace_back(std::make_unique<SensorFeel>());
    m_Sensors.emplace_back(std::make_unique<SensorHear>());
    m_Sensors.emplace_back(std::make_unique<SensorSmell>());
}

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
