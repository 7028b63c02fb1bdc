#pragma once
// What a component implements, besides Component, to hear pointers on its element (the RectTransform
// of its object): class Stick final : public Component, public PointerHandler. See UiPointerSystem
// for when each is called.
#include "platform/ui/PointerEventData.h"

namespace vigil
{

class PointerHandler
{
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

} // namespace vigil
