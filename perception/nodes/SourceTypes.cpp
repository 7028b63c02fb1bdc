/*
 * Enters the perception value sources, and one kind of save memory, in a type registry. An entry
 * ties a concrete class to the base kind it serves and to a text name. The entries are grouped by
 * what they yield: object, bool, number, position and text.
 */
#include "perception/nodes/SourceTypes.h"

#include "perception/nodes/MemoryEvidences.h"
#include "perception/nodes/PerceptionSources.h"
#include "perception/nodes/ScentSources.h"
#include "perception/nodes/StimulusSources.h"

namespace vigil
{

// Has to be called on a registry before that registry is asked for one of these names.
void RegisterPerceptionSources(TypeRegistry& registry)
{
    // The text repeats the class name letter for letter. The compiler does not compare the two, so
    // a typing error would still build and enter the class under the wrong name.
    registry.Kind<ValueKind<SceneObject*>, GetSceneObjectPerception>("GetSceneObjectPerception");
    registry.Kind<ValueKind<SceneObject*>, GetSceneObjectEvidence>("GetSceneObjectEvidence");
    registry.Kind<ValueKind<SceneObject*>, GetSceneObjectLastEvidence>("GetSceneObjectLastEvidence");
    registry.Kind<ValueKind<SceneObject*>, GetSceneObjectScentCurrent>("GetSceneObjectScentCurrent");
    registry.Kind<ValueKind<SceneObject*>, GetSceneObjectScentNext>("GetSceneObjectScentNext");

    registry.Kind<ValueKind<bool>, GetBoolAwarenessInStage>("GetBoolAwarenessInStage");
    registry.Kind<ValueKind<bool>, GetBoolEvidenceIsTampered>("GetBoolEvidenceIsTampered");

    registry.Kind<ValueKind<double>, GetDecimalAwareness>("GetDecimalAwareness");
    registry.Kind<ValueKind<double>, GetDecimalDinGlobal>("GetDecimalDinGlobal");
    registry.Kind<ValueKind<double>, GetDecimalDinIntensityAt>("GetDecimalDinIntensityAt");
    registry.Kind<ValueKind<double>, GetDecimalLuminanceAt>("GetDecimalLuminanceAt");
    registry.Kind<ValueKind<double>, GetDecimalNoiseAt>("GetDecimalNoiseAt");
    registry.Kind<ValueKind<double>, GetDecimalScentAt>("GetDecimalScentAt");

    // A kind has a single return type, so one fact can need several classes: the last evidence is
    // entered above as an object, here as a position and below as a text.
    registry.Kind<ValueKind<Vec3>, GetPositionLastEvidence>("GetPositionLastEvidence");
    registry.Kind<ValueKind<Vec3>, GetPositionLastNoise>("GetPositionLastNoise");
    registry.Kind<ValueKind<Vec3>, GetPositionLastSeen>("GetPositionLastSeen");
    registry.Kind<ValueKind<Vec3>, GetPositionScentCurrent>("GetPositionScentCurrent");
    registry.Kind<ValueKind<Vec3>, GetPositionScentNext>("GetPositionScentNext");

    registry.Kind<ValueKind<std::string>, GetStringLastEvidence>("GetStringLastEvidence");
    registry.Kind<ValueKind<std::string>, GetStringLastNoiseTag>("GetStringLastNoiseTag");
    registry.Kind<ValueKind<std::string>, GetStringScentTagMostIntense>("GetStringScentTagMostIntense");

    // Entered under SaveMemory and not under a ValueKind, which keeps it apart from the value
    // sources above.
    registry.Kind<SaveMemory, MemoryEvidences>("MemoryEvidences");
}

} // namespace vigil
