#pragma once
// A text element: UTF-8 text and its font size in canvas units.
#include "platform/ui/Graphic.h"

#include <string>

namespace vigil
{

class Text final : public Graphic
{
public:
    std::string m_Text;
    int m_FontSize = 14;

    void Describe(FieldVisitor& v) override
    {
        Graphic::Describe(v);
        v("m_Text", m_Text);
        v("m_FontSize", m_FontSize);
    }
};

} // namespace vigil
