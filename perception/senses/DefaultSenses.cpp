// The senses a new perception starts with, defined here beside them so that the core's sensor list
// needs no sense of its own.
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

} // namespace vigil
