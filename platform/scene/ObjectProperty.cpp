/*
 * Turns one named setting of a scene object into text. The lookup tries the object's built-in
 * properties first, then walks its components, letting each list its fields to a FieldFinder that
 * picks out the one matching the path. A dotted path into a record is followed by a fresh finder
 * for each level, with the piece already matched cut off. An empty optional means "no such
 * readable property" at every stage, so an empty string is still a valid answer.
 */
#include "platform/scene/ObjectProperty.h"

#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Ref.h"

#include <charconv>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <optional>
#include <typeinfo>

namespace vigil
{

namespace
{

template <typename N>
std::string Shortest(N value)
{
    if (value == 0)
        value = 0; // no "-0" from a rotation or a product
    // The longest shortest-form double, such as "-2.2250738585072014e-308", takes 24 characters,
    // so the conversion always fits and its error code needs no check.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string PointText(Vec3 p) { return "(" + Shortest(p.x) + ", " + Shortest(p.y) + ", " + Shortest(p.z) + ")"; }

// The class name without its namespaces: "Actor" for vigil::Actor.
std::string ClassName(const Component& component)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it must be released with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> full(
        abi::__cxa_demangle(typeid(component).name(), nullptr, nullptr, &status), &std::free);
    // Falls back to the raw type name when demangling fails. The view may point into `full`, so
    // the result is copied into a string before that buffer goes.
    std::string_view name = status == 0 && full ? std::string_view(full.get()) : typeid(component).name();
    const std::size_t colons = name.rfind("::");
    return std::string(colons == std::string_view::npos ? name : name.substr(colons + 2));
}

std::optional<std::string> OwnProperty(const SceneObject& o, std::string_view name)
{
    if (name == "name")
        return o.GetName();
    if (name == "tag")
        return o.GetTag();
    if (name == "layer")
        return std::to_string(o.GetLayer());
    if (name == "active")
        return o.IsActiveSelf() ? "true" : "false";
    if (name == "activeInHierarchy")
        return o.IsActiveInHierarchy() ? "true" : "false";
    if (name == "position")
        return PointText(o.GetPosition());
    if (name == "localPosition")
        return PointText(o.GetLocalPosition());
    if (name == "rotation")
        return PointText(o.GetEulerAngles());
    if (name == "localRotation")
        return PointText(o.GetLocalEulerAngles());
    if (name == "localScale")
        return PointText(o.GetLocalScale());
    if (name == "childCount")
        return std::to_string(o.GetChildCount());
    // A root yields "", which counts as found and so ends the lookup.
    if (name == "parent")
        return o.GetParent() != nullptr ? o.GetParent()->GetName() : std::string();
    return std::nullopt;
}

// Finds one field by a dotted path among those a Describe lists and writes it as text.
class FieldFinder final : public FieldVisitor
{
public:
    explicit FieldFinder(std::string_view path) : m_Path(path) {}

    std::optional<std::string> Search(Describable& owner)
    {
        // Describe cannot be stopped midway; once m_Done is set, the remaining visits do nothing.
        // Nothing resets m_Done, so a finder serves one search only.
        owner.Describe(*this);
        return m_Found;
    }

protected:
    void Visit(std::string_view name, FieldType type, void* value) override
    {
        // The whole remaining path must match, so a path that goes on past a plain field
        // ("m_Speed.x") finds nothing.
        if (m_Done || name != m_Path)
            return;
        m_Done = true;
        m_Found = Text(type, value);
    }
    void VisitRef(std::string_view name, FieldType, void*, RefField& ref) override
    {
        if (m_Done || name != m_Path)
            return;
        m_Done = true;
        const SceneObject* target = ref.TargetObject();
        m_Found = target != nullptr ? target->GetName() : std::string();
    }
    void VisitRecord(std::string_view name, FieldType type, void* value, Describable& record) override
    {
        if (m_Done)
            return;
        if (name == m_Path)
        {
            m_Done = true;
            m_Found = Text(type, value);
            return;
        }
        // For the path "m_Limits.m_Max" and the record "m_Limits", the character at index 8 is the
        // dot and "m_Max" is searched inside. The length test keeps that index in range, and the
        // dot test stops a record "m_Lim" from matching.
        if (m_Path.size() <= name.size() || !m_Path.starts_with(name) || m_Path[name.size()] != '.')
            return;
        m_Done = true;
        m_Found = FieldFinder(m_Path.substr(name.size() + 1)).Search(record);
    }

private:
    // The cast relies on `type` and `value` coming from the same T in FieldVisitor::operator().
    // Types match exactly, with no conversion between them.
    static std::optional<std::string> Text(FieldType type, const void* value)
    {
        if (type == FieldTypeOf<bool>())
            return *static_cast<const bool*>(value) ? "true" : "false";
        if (type == FieldTypeOf<int>())
            return std::to_string(*static_cast<const int*>(value));
        if (type == FieldTypeOf<float>())
            return Shortest(*static_cast<const float*>(value));
        if (type == FieldTypeOf<double>())
            return Shortest(*static_cast<const double*>(value));
        if (type == FieldTypeOf<std::string>())
            return *static_cast<const std::string*>(value);
        if (type == FieldTypeOf<Vec3>())
            return PointText(*static_cast<const Vec3*>(value));
        if (type == FieldTypeOf<Vec2>())
        {
            const Vec2& p = *static_cast<const Vec2*>(value);
            return "(" + Shortest(p.x) + ", " + Shortest(p.y) + ")";
        }
        if (type == FieldTypeOf<Quat>())
            return PointText(static_cast<const Quat*>(value)->EulerAngles());
        if (type == FieldTypeOf<Rgba>())
        {
            const Rgba& c = *static_cast<const Rgba*>(value);
            return "(" + Shortest(c.r) + ", " + Shortest(c.g) + ", " + Shortest(c.b) + ", " + Shortest(c.a) + ")";
        }
        return std::nullopt;
    }

    // Borrowed from the caller's name, which must outlive the search.
    std::string_view m_Path;
    bool m_Done = false; // the first field of the name decides, readable or not
    std::optional<std::string> m_Found;
};

} // namespace

bool ReadObjectProperty(const SceneObject& object, std::string_view name, std::string& out)
{
    // Built-in names win over component fields of the same name.
    std::optional<std::string> found = OwnProperty(object, name);
    if (!found && !name.empty())
    {
        const std::size_t dot = name.find('.');
        const std::string_view first = name.substr(0, dot);
        Component* named = nullptr;
        if (dot != std::string_view::npos)
            for (const auto& c : object.GetAllComponents())
                if (ClassName(*c) == first)
                {
                    named = c.get();
                    break;
                }
        // Once the first piece names a component class, only that component is searched. Otherwise
        // the full name, dots included, is tried on each component in turn, and one whose matching
        // field has no text is passed over for the next.
        if (named != nullptr)
            found = FieldFinder(name.substr(dot + 1)).Search(*named);
        else
            for (const auto& c : object.GetAllComponents())
                if ((found = FieldFinder(name).Search(*c)))
                    break;
    }
    if (!found)
        return false;
    out = std::move(*found);
    return true;
}

} // namespace vigil
