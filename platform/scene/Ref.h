#pragma once
// Weak reference to a scene object or a component: checked before use, it reads as null once the
// target has been destroyed. Cheap to copy; never keeps anything alive. A reference must not be read
// after the scene that made it is gone.
#include "platform/scene/Fields.h"
#include "platform/scene/LifeTable.h"

#include <type_traits>

namespace vigil
{

template <typename T>
class Ref
{
public:
    using RefTarget = T;

    // The reference as visitors that follow references see it (FieldVisitor::VisitRef).
    class Field final : public RefField
    {
    public:
        explicit Field(Ref& ref) : m_Ref(ref) {}
        SceneObject* TargetObject() const override
        {
            T* target = m_Ref.Get();
            if constexpr (std::is_same_v<T, SceneObject>)
                return target;
            else
                return target != nullptr ? &target->GetObject() : nullptr;
        }
        Component* TargetComponent() const override
        {
            if constexpr (std::is_same_v<T, SceneObject>)
                return nullptr;
            else
                return m_Ref.Get();
        }
        void Retarget(SceneObject* object, Component* component) override
        {
            if constexpr (std::is_same_v<T, SceneObject>)
            {
                (void)component;
                m_Ref = Ref(object);
            }
            else
            {
                (void)object;
                m_Ref = Ref(static_cast<T*>(component));
            }
        }

    private:
        Ref& m_Ref;
    };

    Ref() = default;
    Ref(std::nullptr_t) {}
    // From any scene object or component (anything with GetLifeTable() and GetLifeSlot()).
    Ref(T* target)
    {
        if (target != nullptr)
        {
            m_Target = target;
            m_Table = target->GetLifeTable();
            m_Slot = target->GetLifeSlot();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <typename U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get()))
    {
    }

    // The target, or nullptr once it was destroyed.
    T* Get() const { return (m_Table != nullptr && m_Table->IsAlive(m_Slot)) ? m_Target : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    // Whether this reference ever pointed somewhere (destroyed or not).
    bool IsSet() const { return m_Target != nullptr; }
    void Reset() { *this = Ref(); }
    Field AsField() { return Field(*this); }

    bool operator==(const Ref& o) const
    {
        return m_Target == o.m_Target && m_Slot.index == o.m_Slot.index && m_Slot.generation == o.m_Slot.generation;
    }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* m_Target = nullptr;
    const LifeTable* m_Table = nullptr;
    LifeTable::Slot m_Slot{};
};

} // namespace vigil
