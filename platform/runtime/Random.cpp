/*
 * One seed is stretched into four state words, and the draws of each kind are scaled from NextU64.
 * They all advance the same sequence, so adding, removing or reordering calls changes every later
 * result for that seed.
 */
#include "platform/runtime/Random.h"

namespace vigil
{

namespace
{
std::uint64_t SplitMix64(std::uint64_t& x)
{
    // x moves on with each call, which gives the four state words different inputs.
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must lie between 1 and 63, since a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
} // namespace

void Random::Seed(std::uint64_t seed)
{
    std::uint64_t x = seed;
    for (auto& s : m_State)
        s = SplitMix64(x);
}

std::uint64_t Random::NextU64()
{
    const std::uint64_t result = Rotl(m_State[1] * 5, 7) * 9;
    const std::uint64_t t = m_State[1] << 17;
    m_State[2] ^= m_State[0];
    m_State[3] ^= m_State[1];
    m_State[1] ^= m_State[2];
    m_State[0] ^= m_State[3];
    m_State[2] ^= t;
    m_State[3] = Rotl(m_State[3], 45);
    return result;
}

float Random::Value()
{
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(NextU64() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

double Random::Range(double min, double max)
{
    const double unit = static_cast<double>(NextU64() >> 11) / 9007199254740991.0; // 2^53 - 1
    return min + (max - min) * unit;
}

int Random::Range(int min, int maxExclusive)
{
    // An empty range returns without drawing, so the sequence does not advance.
    if (maxExclusive <= min)
        return min;
    // Widened before subtracting, as the span can exceed an int: from -2000000000 to 2000000000 it
    // is 4000000000.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(NextU64() % span));
}

Vec3 Random::InsideUnitSphere()
{
    // A rejected point costs three more draws, so the number consumed per call varies.
    for (;;)
    {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float z = Range(-1.0f, 1.0f);
        if (x * x + y * y + z * z <= 1.0f)
            return {x, y, z};
    }
}

} // namespace vigil
