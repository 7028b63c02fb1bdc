#pragma once
// Drives its object (the camera's) from the current shot after everything else moved this frame
// (late update), so the camera sees where targets ended up. Without a shot it leaves the object be.
#include "platform/camera/CameraShot.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace vigil
{

class Runtime;

class CameraRig : public Component
{
public:
    Ref<CameraShot> m_Shot;

    void Describe(FieldVisitor& v) override { v("m_Shot", m_Shot); }

    CameraShot* GetCurrentShot() const { return m_Shot.Get(); }
    void SetCurrentShot(CameraShot* shot) { m_Shot = Ref<CameraShot>(shot); }

    // The rig on the main camera's object (see Camera::Main), or null.
    static CameraRig* OfMainCamera(Runtime& runtime);

protected:
    void OnLateUpdate() override;
};

} // namespace vigil
