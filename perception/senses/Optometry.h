#pragma once
// One sight run's evaluated eye and vision volumes. Settings are read once at the start of a run and
// the same record scores every target and piece of evidence of that run. Angles are degrees,
// distances world units; the ...Half values are half of the designer's full opening and height.
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace vigil
{

struct Optometry
{
    Vec3 opticsPosition;  // world position of the eye
    Quat opticsRotation;  // world rotation of the eye: x right, y up, z forward
    float dimThreshold = 0.0f; // luminance below which nothing is seen
    float litThreshold = 0.0f; // luminance at and above which light does not reduce a score
    float primaryRadius = 0.0f;        // horizontal reach of the primary volume
    float peripheralRadius = 0.0f;     // width of the band beyond it
    float primaryAngleHalf = 0.0f;     // half opening of the primary cone
    float peripheralAngleHalf = 0.0f;  // half width of the band beyond it
    float primaryHeightHalf = 0.0f;    // half the vertical extent, centred on the eye
    float peripheralHeightHalf = 0.0f; // half the band beyond it
};

} // namespace vigil
