#pragma once
// The pair of scene objects handed to every scripting node: who runs the graph (self) and what it is
// about (target). Both are weak: a node reads them at the moment of use.
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

class Runtime;

struct ScriptArgs
{
    Ref<SceneObject> Self;
    Ref<SceneObject> Target;
    Runtime* runtime = nullptr;

    ScriptArgs() = default;
    ScriptArgs(Runtime& rt, SceneObject* self, SceneObject* target) : Self(self), Target(target), runtime(&rt) {}
    // Self and target both `self`.
    explicit ScriptArgs(SceneObject& self) : Self(self), Target(self), runtime(self.GetScene().GetRuntime()) {}
    ScriptArgs(SceneObject& self, SceneObject* target) : Self(self), Target(target), runtime(self.GetScene().GetRuntime()) {}

    SceneObject* GetSelf() const { return Self.Get(); }
    SceneObject* GetTarget() const { return Target.Get(); }
    Runtime* GetRuntime() const { return runtime; }
};

} // namespace vigil
