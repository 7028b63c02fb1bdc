#pragma once
// One sight run's evaluated eye and vision volumes. Settings are read once at the start of a run and
// the same record scores every target and piece of evidence of that run. Angles are degrees,
// distances world units; the ...Half values are half of the designer's full opening and height.
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    // The cone test without an arc cosine: a target whose cosine to the forward axis clears these by
    // CONE_COSINE_MARGIN is inside the primary cone, or outside both, for certain; only those near a
    // boundary, or in the band, need the angle itself. Unset for half angles that are not finite.
    bool coneByCosine = false;
    float cosPrimaryHalf = 0.0f; // cosine of the primary half opening (clamped to [0, 180] degrees)
    float cosOuterHalf = 0.0f;   // cosine of the primary and band half openings together
    static constexpr float CONE_COSINE_MARGIN = 1e-4f;

    // Sets the cosines from the half openings.
    void PrepareCone()
    {
        // A band of negative width puts the outer boundary inside the primary one: angles only, then.
        coneByCosine = std::isfinite(primaryAngleHalf) && std::isfinite(peripheralAngleHalf) && peripheralAngleHalf >= 0.0f;
        if (!coneByCosine)
            return;
        const auto cosine = [](float degrees) {
            return static_cast<float>(std::cos(std::clamp(static_cast<double>(degrees), 0.0, 180.0) * (std::numbers::pi / 180.0)));
        };
        cosPrimaryHalf = cosine(primaryAngleHalf);
        cosOuterHalf = cosine(primaryAngleHalf + peripheralAngleHalf);
    }
};

} // namespace vigil
