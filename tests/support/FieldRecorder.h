/*
 * Implements FieldVisitor by appending what each Visit call receives to a list, in visiting order
 * and with duplicates kept.
 */
#pragma once
#include "platform/scene/Fields.h"

#include <string>
#include <string_view>
#include <vector>

namespace vigil::testing_support
{

// Lists the fields a Describable offers, with their types and addresses.
class FieldRecorder final : public FieldVisitor
{
public:
    struct Field
    {
        std::string name;
        FieldType type;
        // The pointer given to Visit, not a copy of the value, so it is good only while its target
        // lives.
        void* address;
    };
    std::vector<Field> fields;
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Field& f : fields)
            names.push_back(f.name);
        return names;
    }

protected:
    void Visit(std::string_view name, FieldType type, void* value) override
    {
        fields.push_back({std::string(name), type, value});
    }
};

} // namespace vigil::testing_support
