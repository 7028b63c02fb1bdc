#pragma once
// Room for the hits of one query, left unwritten until the query fills it. A query reports how many
// hits it wrote and only those are read, so there is nothing to initialise; filling 64 hits with
// their defaults would cost a good part of the ray that uses the buffer.
#include "platform/physics/PhysicsQuery.h"

#include <cstddef>

namespace vigil
{

template <std::size_t N>
class HitBuffer
{
public:
    HitBuffer() {} // leaves the hits unwritten, on purpose
    HitBuffer(const HitBuffer&) = delete;
    HitBuffer& operator=(const HitBuffer&) = delete;

    RaycastHit* data() { return m_Hits; }
    const RaycastHit& operator[](int i) const { return m_Hits[i]; }

private:
    union
    {
        RaycastHit m_Hits[N];
    };
};

} // namespace vigil
