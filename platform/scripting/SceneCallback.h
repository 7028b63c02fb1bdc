#pragma once
// A callback list wired up in the scene ("on opened", "on click", "on value changed"). It has two
// kinds of listeners, kept apart:
//   - scene listeners, wired in the level file: an operation of a component on a named object. They
//     are a setting of the object that holds the callback, so a copy keeps them (and Instantiate
//     re-points those into the copied hierarchy at the copy's own parts);
//   - code listeners, added with Add: they belong to that one instance, so a copy starts with none.
// Invoke runs the scene's listeners first, then code's. Code listeners may add and remove listeners
// while it is being invoked (see Event).
#include "platform/scene/Event.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vigil
{

template <typename... Args>
class SceneEvent : public Describable
{
public:
    // One operation wired in the scene. `find` picks the component on the object each time, so a
    // listener whose object or component has gone is skipped quietly.
    struct SceneListener
    {
        Ref<SceneObject> object;
        std::string component; // names, for messages and tools
        std::string operation;
        Component* (*find)(SceneObject& object) = nullptr;
        std::function<void(Component& component, const Args&... args)> run;
    };

    EventConnection Add(std::function<void(Args...)> listener) { return m_Event.Add(std::move(listener)); }
    // False when the connection was not attached to this callback.
    bool Remove(EventConnection id) { return m_Event.Remove(id); }
    // Removes the listeners code added; the scene's stay.
    void RemoveAllListeners() { m_Event.Clear(); }
    bool HasListeners() const { return !m_Scene.empty() || m_Event.HasListeners(); }

    void AddSceneListener(SceneListener listener) { m_Scene.push_back(std::move(listener)); }
    void SetSceneListeners(std::vector<SceneListener> listeners) { m_Scene = std::move(listeners); }
    const std::vector<SceneListener>& SceneListeners() const { return m_Scene; }

    void Invoke(Args... args)
    {
        // By index and up to the count at the start: a listener may wire more (a level loading).
        const std::size_t count = m_Scene.size();
        for (std::size_t i = 0; i < count && i < m_Scene.size(); ++i)
        {
            SceneObject* object = m_Scene[i].object.Get();
            Component* component = object != nullptr ? m_Scene[i].find(*object) : nullptr;
            if (component != nullptr) m_Scene[i].run(*component, args...);
        }
        m_Event.Raise(args...);
    }

    // The scene listeners' objects, as references a copy re-points.
    void Describe(FieldVisitor& v) override
    {
        for (SceneListener& listener : m_Scene)
            v("object", listener.object);
    }

private:
    std::vector<SceneListener> m_Scene;
    Event<Args...> m_Event; // copies start empty
};

using SceneCallback = SceneEvent<>;

} // namespace vigil
