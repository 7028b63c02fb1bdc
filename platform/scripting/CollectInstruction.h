#pragma once
// The base of instructions that gather scene objects around a point into a list variable (the
// guards within reach, the loot on the floor). A kind says which objects count (Collect) and how its
// title names them (TitleTarget); the base reads the origin and radii and stores what was found.
#include "platform/scene/SceneObject.h"
#include "platform/scripting/ListVariableRef.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

#include <string>
#include <vector>

namespace vigil
{

class CollectInstructionBase : public InstructionNode
{
public:
    PositionSource m_Origin;  // self's position unless chosen
    NumberSource m_MaxRadius; // 10
    NumberSource m_MinRadius; // 0
    ListVariableRef m_StoreIn;

    CollectInstructionBase();

    void Describe(FieldVisitor& v) override
    {
        v("m_Origin", m_Origin);
        v("m_MaxRadius", m_MaxRadius);
        v("m_MinRadius", m_MinRadius);
        v("m_StoreIn", m_StoreIn);
    }
    // "Collect <TitleTarget> into <list>".
    std::string Title() const override;
    // Puts the objects Collect returns, in its order, in place of the list's items. Fails when there
    // is no list to store in (an object source that reads as none).
    Task Run(ScriptArgs args) override;

protected:
    // The objects that count, between minRadius and maxRadius of origin as the kind measures it.
    virtual std::vector<SceneObject*> Collect(const ScriptArgs& args, Vec3 origin, float maxRadius, float minRadius) = 0;
    // What the kind collects, for its title ("guards", "objects tagged Loot").
    virtual std::string TitleTarget() const = 0;
};

} // namespace vigil
