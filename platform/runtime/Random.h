#pragma once
// The runtime's seeded generator (xoshiro256**), so the same seed gives the same run on every machine.
#include "platform/math/Vec3.h"

#include <cstdint>

namespace vigil
{

class Random
{
public:
    explicit Random(std::uint64_t seed = 0) { Seed(seed); }
    void Seed(std::uint64_t seed);

    std::uint64_t NextU64();
    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform in [min, max], both ends included; the bounds may come in either order.
    float Range(float min, float max);
    double Range(double min, double max);
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // Uniform in the ball of radius 1 (its surface included), by rejection from the cube around it:
    // about 1.9 draws of three numbers per point on average.
    Vec3 InsideUnitSphere();

private:
    std::uint64_t m_State[4];
};

} // namespace vigil
