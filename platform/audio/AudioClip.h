#pragma once
// Sound clips as named assets with a length, declared by the level ("audioClips") and held by the
// runtime's AudioClips service: runtime.Service<AudioClips>().Find("door-creak").
#include "platform/runtime/NamedAssets.h"

#include <string>
#include <string_view>

namespace vigil
{

struct AudioClip
{
    std::string name;
    float length = 0.0f; // seconds, finite and >= 0; 0 plays until stopped
};

class AudioClips : public NamedAssets<AudioClip>
{
};

// A clip setting. Made from a bare name it stands for a clip nobody declared: its length is unknown
// (0), so a source plays it until stopped.
class AudioClipRef : public AssetRef<AudioClip>
{
public:
    using AssetRef::AssetRef;
    AudioClipRef() = default;
    AudioClipRef(std::string name) { m_Name = std::move(name); }
    AudioClipRef(const char* name) : AudioClipRef(std::string(name)) {}

    // Seconds; 0 when unknown or empty.
    float Length() const { return m_Asset ? m_Asset->length : 0.0f; }
};

} // namespace vigil
