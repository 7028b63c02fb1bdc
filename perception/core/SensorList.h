#pragma once
// A perception's senses, in designer order.
#include "perception/core/TSensor.h"
#include "platform/scripting/ScriptNode.h"
#include "platform/scripting/EditorList.h"

#include <vector>

namespace vigil
{

class Perception;

class SensorList : public EditorList
{
public:
    std::vector<NodeBox<TSensor>> m_Sensors;

    // The default senses: see, feel, hear and smell, in that order.
    SensorList();
    void Describe(FieldVisitor& v) override { v("m_Sensors", m_Sensors); }

    std::size_t Length() const override { return m_Sensors.size(); }
    Perception* GetPerception() const { return m_Perception; }

    void Enable(Perception& perception);
    void Disable(Perception& perception);
    void Update();
    void PhysicsStep();
    void DrawGizmos(Perception& perception);

    // The first sensor in list order whose IsEnabled is set and which is a T; Active is not consulted.
    template <typename T>
    T* Get() const
    {
        for (const auto& sensor : m_Sensors)
            if (sensor && sensor->IsEnabled)
                if (auto* found = dynamic_cast<T*>(sensor.Get()))
                    return found;
        return nullptr;
    }

private:
    Perception* m_Perception = nullptr;
};

} // namespace vigil
