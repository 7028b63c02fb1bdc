#pragma once
// The navigation mesh of the loaded level, shared by every actor of a runtime. Without a mesh,
// actors walk straight to their destinations.
#include "platform/nav/NavMesh.h"

#include <memory>

namespace vigil
{

class Navigation
{
public:
    void SetMesh(std::unique_ptr<NavMesh> mesh) { m_Mesh = std::move(mesh); }
    const NavMesh* GetMesh() const { return m_Mesh.get(); }

private:
    std::unique_ptr<NavMesh> m_Mesh;
};

} // namespace vigil
