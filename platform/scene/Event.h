#pragma once
// Typed multicast callback. Listeners run synchronously in the order they were added.
// A listener may add or remove listeners (itself included) while the event is being raised:
// removed ones are skipped at once, added ones first run on the next raise.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vigil
{

// Identifies one listener of one event; 0 is never a valid connection.
using EventConnection = std::uint64_t;

template <typename... Args>
class Event
{
public:
    Event() = default;
    // Listeners belong to the object that holds the event: copies start with none.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    EventConnection Add(std::function<void(Args...)> listener)
    {
        const EventConnection id = ++m_NextId;
        // While raising, the list must not reallocate under the running callbacks.
        (m_Depth == 0 ? m_Listeners : m_Pending).push_back({id, std::move(listener)});
        return id;
    }

    // Returns whether the connection was attached to this event.
    bool Remove(EventConnection id)
    {
        if (id == 0)
            return false;
        for (auto& entry : m_Pending)
        {
            if (entry.id == id)
            {
                entry.id = 0;
                m_HasRemoved = true;
                return true;
            }
        }
        for (auto& entry : m_Listeners)
        {
            if (entry.id == id)
            {
                entry.id = 0;
                m_HasRemoved = true;
                if (m_Depth == 0)
                    Compact();
                return true;
            }
        }
        return false;
    }

    void Clear()
    {
        for (auto& entry : m_Listeners)
            entry.id = 0;
        for (auto& entry : m_Pending)
            entry.id = 0;
        m_HasRemoved = true;
        if (m_Depth == 0)
            Compact();
    }

    bool HasListeners() const
    {
        for (const auto& entry : m_Listeners)
            if (entry.id != 0)
                return true;
        for (const auto& entry : m_Pending)
            if (entry.id != 0)
                return true;
        return false;
    }

    void Raise(Args... args)
    {
        if (m_Listeners.empty())
            return;
        ++m_Depth;
        const std::size_t count = m_Listeners.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            // A removed entry keeps its callable alive until the outermost raise ends.
            if (m_Listeners[i].id != 0)
                m_Listeners[i].callback(args...);
        }
        if (--m_Depth == 0)
        {
            if (!m_Pending.empty())
            {
                for (auto& entry : m_Pending)
                    m_Listeners.push_back(std::move(entry));
                m_Pending.clear();
            }
            if (m_HasRemoved)
                Compact();
        }
    }

    void operator()(Args... args) { Raise(args...); }

private:
    struct Entry
    {
        EventConnection id;
        std::function<void(Args...)> callback;
    };

    void Compact()
    {
        std::erase_if(m_Listeners, [](const Entry& e) { return e.id == 0; });
        m_HasRemoved = false;
    }

    std::vector<Entry> m_Listeners;
    std::vector<Entry> m_Pending; // added during a raise
    EventConnection m_NextId = 0;
    int m_Depth = 0;
    bool m_HasRemoved = false;
};

} // namespace vigil
