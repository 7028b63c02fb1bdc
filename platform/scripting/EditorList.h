#pragma once
// Designer-ordered lists of polymorphic items (instruction lists, waypoint lists, ...). The editor
// shows each item with its title and colour; disabled items are skipped when the list runs, and a
// breakpoint pauses a debug run before the item. Concrete lists and items derive from these.
#include "platform/math/Rgba.h"
#include "platform/scene/Fields.h"

#include <cstddef>
#include <string>

namespace vigil
{

class EditorListItem : public Describable
{
public:
    // Designer fields, stored without the m_ prefix under these names.
    bool IsEnabled = true;
    bool Breakpoint = false;

    // The tint of the item's row in the editor.
    virtual Rgba Color() const { return Rgba::White(); }
    virtual std::string Title() const { return "Item"; }

    void Describe(FieldVisitor& v) override
    {
        v("IsEnabled", IsEnabled);
        v("Breakpoint", Breakpoint);
    }
};

class EditorList : public Describable
{
public:
    // Items in designer order.
    virtual std::size_t Length() const { return 0; }
};

} // namespace vigil
