#pragma once
// What PhysicsQuery::RaycastAny asks of each collider a ray meets: accept it (the query answers
// true and stops) or pass on. Two words, a function and the caller's context, owning nothing: it
// costs no allocation to make or pass, and whatever it refers to must outlive the query. With
// concurrent queries it may be called from several threads at once, so it should only read, or
// write to state of its own query.
#include <memory>
#include <type_traits>

namespace vigil
{

class Collider;

class HitFilter
{
public:
    using Function = bool (*)(void* context, const Collider& collider);

    constexpr HitFilter(Function function, void* context) : m_Function(function), m_Context(context) {}

    // Any callable taking a const Collider& and answering bool, kept by address: a lambda passed
    // straight to the query lives until the query returns.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, HitFilter> &&
                 std::is_invocable_r_v<bool, std::remove_reference_t<F>&, const Collider&>)
    HitFilter(F&& callable) // NOLINT(google-explicit-constructor): made where a query is called
        : m_Function([](void* context, const Collider& collider) -> bool {
              return (*static_cast<std::remove_reference_t<F>*>(context))(collider);
          }),
          m_Context(const_cast<void*>(static_cast<const void*>(std::addressof(callable))))
    {
    }

    bool operator()(const Collider& collider) const { return m_Function(m_Context, collider); }

private:
    Function m_Function;
    void* m_Context;
};

} // namespace vigil
