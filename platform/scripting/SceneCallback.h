#pragma once
// A parameterless callback list wired up in the scene ("on opened", "on alarm"). It is a setting of
// the object that holds it, but its listeners belong to that one instance: a copy starts with none.
// Listeners may add and remove listeners while it is being invoked (see Event).
#include "platform/scene/Event.h"

#include <functional>
#include <utility>

namespace vigil
{

class SceneCallback
{
public:
    EventConnection Add(std::function<void()> listener) { return m_Event.Add(std::move(listener)); }
    // False when the connection was not attached to this callback.
    bool Remove(EventConnection id) { return m_Event.Remove(id); }
    void Clear() { m_Event.Clear(); }
    bool HasListeners() const { return m_Event.HasListeners(); }
    void Invoke() { m_Event.Raise(); }

private:
    Event<> m_Event;
};

} // namespace vigil
