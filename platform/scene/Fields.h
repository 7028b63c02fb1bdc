#pragma once
// Designer settings, listed by name. A class that has settings implements Describe(FieldVisitor&) and
// calls `visitor("m_Radius", m_Radius)` for each, in declaration order. Readers (the level loader),
// writers and editors visit the same list, so a field is declared once. A visitor knows a field's type
// through FieldTypeOf<T>(), a small per-type key, and handles the types it has been taught.
#include <string_view>

namespace vigil
{

using FieldType = const void*;

template <typename T>
FieldType FieldTypeOf()
{
    static const char key = 0; // one per type: the address is the identity
    return &key;
}

class FieldVisitor
{
public:
    virtual ~FieldVisitor() = default;

    template <typename T>
    void operator()(std::string_view name, T& value)
    {
        Visit(name, FieldTypeOf<T>(), &value);
    }

protected:
    virtual void Visit(std::string_view name, FieldType type, void* value) = 0;
};

// Anything with designer settings.
class Describable
{
public:
    virtual ~Describable() = default;
    virtual void Describe(FieldVisitor& visitor) { (void)visitor; }
};

} // namespace vigil
