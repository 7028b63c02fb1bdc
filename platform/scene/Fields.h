#pragma once
// Designer settings, listed by name. A class that has settings implements Describe(FieldVisitor&) and
// calls `visitor("m_Radius", m_Radius)` for each, in declaration order. Readers (the level loader),
// writers and editors visit the same list, so a field is declared once. A visitor knows a field's type
// through FieldTypeOf<T>(), a small per-type key, and handles the types it has been taught.
#include <string_view>
#include <type_traits>

namespace vigil
{

using FieldType = const void*;

template <typename T>
FieldType FieldTypeOf()
{
    static const char key = 0; // one per type: the address is the identity
    return &key;
}

class Component;
class FieldVisitor;
class SceneObject;

// Anything with designer settings.
class Describable
{
public:
    virtual ~Describable() = default;
    virtual void Describe(FieldVisitor& visitor) { (void)visitor; }
};

// What a visitor that follows references sees of a reference field (a Ref): what it points at, and a
// way to point it elsewhere. A copy of a hierarchy uses it to re-point references into the original
// at the copy's own parts.
class RefField
{
public:
    // The object referred to, or the one carrying the component referred to; null when unset or gone.
    virtual SceneObject* TargetObject() const = 0;
    // The component referred to; null for a reference to an object.
    virtual Component* TargetComponent() const = 0;
    // Points the reference at `object` (a reference to an object) or at `component`, which must be of
    // the kind the original target was.
    virtual void Retarget(SceneObject* object, Component* component) = 0;

protected:
    ~RefField() = default;
};

class SettingsAsset;

// What a visitor that follows settings references sees of one (a SettingsRef): the asset named.
class SettingsField
{
public:
    // Null when it names none.
    virtual const SettingsAsset* Target() const = 0;
    // Makes it name none.
    virtual void Clear() = 0;

protected:
    ~SettingsField() = default;
};

class FieldVisitor
{
public:
    virtual ~FieldVisitor() = default;

    template <typename T>
    void operator()(std::string_view name, T& value)
    {
        if constexpr (requires { typename T::RefTarget; })
        {
            auto field = value.AsField();
            VisitRef(name, FieldTypeOf<T>(), &value, field);
        }
        else if constexpr (requires { typename T::SettingsTarget; })
        {
            auto field = value.AsField();
            VisitSettings(name, FieldTypeOf<T>(), &value, field);
        }
        else if constexpr (std::is_base_of_v<Describable, T>)
            VisitRecord(name, FieldTypeOf<T>(), &value, value);
        else
            Visit(name, FieldTypeOf<T>(), &value);
    }

protected:
    virtual void Visit(std::string_view name, FieldType type, void* value) = 0;
    // A reference field, and a record with settings of its own; both are plain fields to a visitor
    // that does not look inside them.
    virtual void VisitRef(std::string_view name, FieldType type, void* value, RefField& ref)
    {
        (void)ref;
        Visit(name, type, value);
    }
    virtual void VisitRecord(std::string_view name, FieldType type, void* value, Describable& record)
    {
        (void)record;
        Visit(name, type, value);
    }
    // A reference to a settings asset; a plain field as well unless a visitor looks.
    virtual void VisitSettings(std::string_view name, FieldType type, void* value, SettingsField& settings)
    {
        (void)settings;
        Visit(name, type, value);
    }
};

} // namespace vigil
