#pragma once
// One scent marker: dropped where its source stood, it stays there, spreads out and weakens over
// its dispel duration, and expires when its ratio (age over life) passes 1. A marker is an entry of
// the scent index while its object is active; becoming inactive it leaves the index and calls its
// completion callback (for pooled markers, the pool takes it back for reuse).
//
// Markers are made by SmellManager; scenes do not place them. The id of a marker is its component's
// identity: unique among live objects, never 0, and kept when the marker is reused.
#include "perception/senses/SmellManager.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vigil
{

class Scene;

class Scent : public Component
{
public:
    static constexpr float DISPEL_MIN_DURATION = 0.01f; // seconds
    static constexpr std::int32_t SCENT_ID_NONE = 0;

    using Callback = std::function<void(Scent&)>;

    Scent() = default;
    // A copy takes the tag, source, duration and level; it belongs to no pool and is on no trail.
    Scent(const Scent& other);

    void Describe(FieldVisitor& v) override
    {
        v("m_ScentTag", m_ScentTag);
        v("m_Source", m_Source);
        v("m_Duration", m_Duration);
        v("m_Level", m_Level);
    }

    // A new active marker object named "Scent" under `parent` (a root when null), for `source`.
    static Scent& Create(Scene& scene, const std::string& scentTag, SceneObject* parent, SceneObject* source);

    // Starts the marker at its source's current position and rotation (it does not follow the
    // source afterwards) and activates it. When the source no longer exists the marker stays
    // inactive and `onComplete` is called at once.
    void Run(float duration, float level, Callback onComplete);

    // Age as a fraction of life at the current dissipation: 0 when dropped, 1 when it expires.
    float Ratio() const;
    // Seconds from the drop to expiry at the current dissipation.
    float Life() const;

    std::int32_t Id() const { return GetInstanceId(); }
    const std::string& ScentTag() const { return m_ScentTag; }
    SceneObject* Source() const { return m_Source.Get(); }
    float Duration() const { return m_Duration; }
    float Level() const { return m_Level; }
    float StartTime() const { return static_cast<float>(m_StartTime); } // scaled game seconds
    std::int32_t NextScentId() const { return m_NextScentId; }
    Vec3 Position() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    friend class SmellManager::Scents;
    friend class SmellManager;

    std::string m_ScentTag;
    Ref<SceneObject> m_Source;
    float m_Duration = DISPEL_MIN_DURATION; // seconds at dissipation 0
    float m_Level = 0.0f;                   // recorded with the marker; smell scores ignore it
    Callback m_OnCompleteCallback;
    // Kept in the game clock's own precision: a marker read in the frame it was dropped is exactly
    // 0 old, whatever the clock reads (a float start would be off by up to half a float step).
    double m_StartTime = 0.0;
    std::int32_t m_NextScentId = SCENT_ID_NONE;

    // Pool bookkeeping.
    SmellManager::Scents* m_Pool = nullptr;
    std::int32_t m_PreviousScentId = SCENT_ID_NONE; // the marker whose NextScentId named this run
    bool m_Running = false;
};

} // namespace vigil
