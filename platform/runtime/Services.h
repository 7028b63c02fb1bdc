#pragma once
// The process-wide managers and indexes of one runtime, created on first use. Each kind has a small
// integer slot, so a lookup is an index into a vector rather than a search. A kind is constructed
// with the runtime when it takes one (T(Runtime&)), else by default.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace vigil
{

class Runtime;

class Services
{
public:
    explicit Services(Runtime& runtime) : m_Runtime(runtime) {}
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services() { Clear(); }

    template <typename T>
    T& Get()
    {
        const std::size_t slot = SlotOf<T>();
        if (slot >= m_Entries.size())
            m_Entries.resize(slot + 1);
        if (!m_Entries[slot])
        {
            if constexpr (std::is_constructible_v<T, Runtime&>)
                m_Entries[slot] = std::make_unique<Holder<T>>(m_Runtime);
            else
                m_Entries[slot] = std::make_unique<Holder<T>>();
            m_CreationOrder.push_back(slot);
        }
        return static_cast<Holder<T>*>(m_Entries[slot].get())->value;
    }

    // Puts in an instance built from `args`, replacing any before: for kinds that need more than the
    // runtime to be made (a store kept in a given file). Such kinds are reached with Find.
    template <typename T, typename... A>
    T& Emplace(A&&... args)
    {
        Drop<T>();
        const std::size_t slot = SlotOf<T>();
        if (slot >= m_Entries.size())
            m_Entries.resize(slot + 1);
        m_Entries[slot] = std::make_unique<Holder<T>>(std::forward<A>(args)...);
        m_CreationOrder.push_back(slot);
        return static_cast<Holder<T>*>(m_Entries[slot].get())->value;
    }

    // The instance if one exists; never creates.
    template <typename T>
    T* Find() const
    {
        const std::size_t slot = SlotOf<T>();
        if (slot >= m_Entries.size() || !m_Entries[slot])
            return nullptr;
        return &static_cast<Holder<T>*>(m_Entries[slot].get())->value;
    }

    template <typename T>
    void Drop()
    {
        const std::size_t slot = SlotOf<T>();
        if (slot < m_Entries.size() && m_Entries[slot])
        {
            std::erase(m_CreationOrder, slot);
            m_Entries[slot].reset();
        }
    }

    // Destroys every instance, newest first.
    void Clear()
    {
        while (!m_CreationOrder.empty())
        {
            const std::size_t slot = m_CreationOrder.back();
            m_CreationOrder.pop_back();
            m_Entries[slot].reset();
        }
    }

private:
    struct HolderBase
    {
        virtual ~HolderBase() = default;
    };
    template <typename T>
    struct Holder final : HolderBase
    {
        template <typename... A>
        explicit Holder(A&&... args) : value(std::forward<A>(args)...)
        {
        }
        T value;
    };

    static std::size_t NextSlot()
    {
        static std::size_t next = 0; // slot numbering only; no instance lives here
        return next++;
    }
    template <typename T>
    static std::size_t SlotOf()
    {
        static const std::size_t slot = NextSlot();
        return slot;
    }

    Runtime& m_Runtime;
    std::vector<std::unique_ptr<HolderBase>> m_Entries;
    std::vector<std::size_t> m_CreationOrder;
};

} // namespace vigil
