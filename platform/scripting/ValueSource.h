#pragma once
// Configurable values. A setting such as `NumberSource m_Radius` holds one kind of source (a constant,
// a random range, a variable, a perception reading...) chosen by the designer and evaluated with the
// node's ScriptArgs at the moment of use. Every kind has a display text, shown where the setting is
// edited and inside node titles. A source without a kind yields the neutral value and shows "(none)".
#include "platform/math/Quat.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ScriptNode.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace vigil
{

template <typename V>
class ValueKind : public ScriptNode
{
public:
    using Value = V;
    virtual V Get(const ScriptArgs& args) const = 0;
    virtual std::string DisplayText() const = 0;
    virtual std::unique_ptr<ValueKind> Clone() const = 0;
    // The one value a kind always reads as (a constant), or nothing when readings may differ.
    virtual std::optional<V> FixedValue() const { return std::nullopt; }
    // A text naming what this kind reads for `args`, equal for readings of the same thing and
    // different otherwise: nodes that remember values between checks key them by it. The display
    // text, unless the kind reads something that depends on the arguments (a variable of an object).
    virtual std::string WatchKey(const ScriptArgs& args) const
    {
        (void)args;
        return DisplayText();
    }
};

// The designer's choice of kind for one setting; shared by sources and targets.
template <typename K, typename Derived>
class KindSetting
{
public:
    using Kind = K;

    KindSetting() = default;
    explicit KindSetting(std::unique_ptr<Kind> kind) : m_Kind(std::move(kind)) {}
    template <typename Concrete, typename... A>
    static Derived Make(A&&... args)
    {
        return Derived(std::make_unique<Concrete>(std::forward<A>(args)...));
    }

    std::string ToString() const { return m_Kind ? m_Kind->DisplayText() : std::string("(none)"); }
    Kind* GetKind() const { return m_Kind.Get(); }
    void SetKind(std::unique_ptr<Kind> kind) { m_Kind.Reset(std::move(kind)); }

protected:
    NodeBox<Kind> m_Kind;
};

// A source keeps a constant's plain value beside its kind, so reading a constant setting (the usual
// case in the senses' per-frame work) touches no other memory. Handing out the kind for changes
// drops the copy for good, since the caller may then change it at any time.
template <typename V>
class ValueSource : public KindSetting<ValueKind<V>, ValueSource<V>>
{
    using Base = KindSetting<ValueKind<V>, ValueSource<V>>;
    static constexpr bool INLINE = std::is_trivially_copyable_v<V>;

public:
    using Value = V;
    using Kind = typename Base::Kind;

    ValueSource() = default;
    explicit ValueSource(std::unique_ptr<Kind> kind) : Base(std::move(kind)) { KeepFixedValue(); }
    ValueSource(const ValueSource& o) : Base(o) { KeepFixedValue(); }
    ValueSource(ValueSource&&) noexcept = default;
    ValueSource& operator=(const ValueSource& o)
    {
        Base::operator=(o);
        KeepFixedValue();
        return *this;
    }
    ValueSource& operator=(ValueSource&&) noexcept = default;

    V Get(const ScriptArgs& args) const
    {
        if constexpr (INLINE)
            if (m_HasFixed)
                return m_Fixed;
        return this->m_Kind ? this->m_Kind->Get(args) : V{};
    }
    // The constant this source always reads as, or null when readings may differ: reading it writes
    // nothing, so other threads may read it at once.
    const V* Fixed() const
    {
        if constexpr (INLINE)
            return m_HasFixed ? &m_Fixed : nullptr;
        return nullptr;
    }
    Kind* GetKind() const
    {
        m_HasFixed = false;
        return Base::GetKind();
    }
    // See ValueKind::WatchKey; "(none)" without a kind.
    std::string WatchKey(const ScriptArgs& args) const
    {
        return this->m_Kind ? this->m_Kind->WatchKey(args) : std::string("(none)");
    }
    void SetKind(std::unique_ptr<Kind> kind)
    {
        Base::SetKind(std::move(kind));
        KeepFixedValue();
    }

private:
    void KeepFixedValue()
    {
        m_HasFixed = false;
        if constexpr (INLINE)
        {
            if (!this->m_Kind)
                return;
            if (std::optional<V> fixed = this->m_Kind->FixedValue())
            {
                m_Fixed = *fixed;
                m_HasFixed = true;
            }
        }
    }

    struct None
    {
    };
    [[no_unique_address]] std::conditional_t<INLINE, V, None> m_Fixed{};
    mutable bool m_HasFixed = false;
};

using NumberSource = ValueSource<double>;
using IntegerSource = ValueSource<int>;
using BoolSource = ValueSource<bool>;
using TextSource = ValueSource<std::string>;
using PositionSource = ValueSource<Vec3>;
using RotationSource = ValueSource<Quat>;
using ObjectSource = ValueSource<SceneObject*>;
using ColorSource = ValueSource<Rgba>;

// Writable destinations. A target may also be readable (a variable is; "nowhere" is not).
template <typename V>
class TargetKind : public ScriptNode
{
public:
    using Value = V;
    virtual void Set(const ScriptArgs& args, const V& value) const = 0;
    virtual std::optional<V> Read(const ScriptArgs& args) const
    {
        (void)args;
        return std::nullopt;
    }
    virtual std::string DisplayText() const = 0;
    virtual std::unique_ptr<TargetKind> Clone() const = 0;
};

template <typename V>
class ValueTarget : public KindSetting<TargetKind<V>, ValueTarget<V>>
{
public:
    using Value = V;
    using KindSetting<TargetKind<V>, ValueTarget<V>>::KindSetting;

    void Set(const ScriptArgs& args, const V& value) const
    {
        if (this->m_Kind)
            this->m_Kind->Set(args, value);
    }
    std::optional<V> Read(const ScriptArgs& args) const { return this->m_Kind ? this->m_Kind->Read(args) : std::nullopt; }
};

using NumberTarget = ValueTarget<double>;
using BoolTarget = ValueTarget<bool>;
using TextTarget = ValueTarget<std::string>;
using ObjectTarget = ValueTarget<SceneObject*>;
using PositionTarget = ValueTarget<Vec3>;

// Number formatting shared by display texts: integers without a fraction, others to three decimals
// at most ("0.5", "10", "0.125").
std::string FormatNumber(double value);

} // namespace vigil
