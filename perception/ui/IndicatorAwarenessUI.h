#pragma once
// The HUD's awareness indicators: after every frame's updates, one item (a copy of m_ItemTemplate
// under m_Content) for each perception within m_Radius of the target, nearest the camera first,
// placed where its enemy appears on the screen (pinned to the edge when the enemy is off screen or
// behind the camera), pointed at it, tinted by stage and faded by level.
//
// The search list is shared by every indicator and the item list only changes when the number of
// perceptions does, so a frame with as many perceptions as the last allocates nothing.
#include "perception/core/AwareStage.h"
#include "perception/core/UpdateMode.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/InstructionSequence.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vigil
{

class Camera;
class Perception;

inline constexpr int HUD_EXECUTION_ORDER = 51; // after the perceptions, so they show this frame's levels

class IndicatorAwarenessUI final : public Component
{
public:
    // The search result of every indicator, reused from frame to frame (one per thread).
    static std::vector<Perception*>& ListPerceptions();

    ObjectSource m_Camera; // the camera that renders the scene; the main camera
    ObjectSource m_Target; // whose surroundings are shown and whose awareness is read; the player
    NumberSource m_Radius; // 15
    ColorSource m_ColorNone;       // white
    ColorSource m_ColorSuspicious; // yellow
    ColorSource m_ColorAlert;      // yellow
    ColorSource m_ColorAware;      // red
    Ref<SceneObject> m_ItemTemplate; // carries an IndicatorAwarenessItemUI
    Ref<RectTransform> m_Content;    // the items' parent and the area they stay within
    bool m_KeepInBounds = false;     // push items that leave the content area back in and keep them shown
    ConditionSet m_Filter;           // every condition must pass for a perception to be shown

    IndicatorAwarenessUI();
    IndicatorAwarenessUI(const IndicatorAwarenessUI& other);

    int ExecutionOrder() const override { return HUD_EXECUTION_ORDER; }
    void Describe(FieldVisitor& v) override
    {
        v("m_Camera", m_Camera);
        v("m_Target", m_Target);
        v("m_Radius", m_Radius);
        v("m_ColorNone", m_ColorNone);
        v("m_ColorSuspicious", m_ColorSuspicious);
        v("m_ColorAlert", m_ColorAlert);
        v("m_ColorAware", m_ColorAware);
        v("m_ItemTemplate", m_ItemTemplate);
        v("m_Content", m_Content);
        v("m_KeepInBounds", m_KeepInBounds);
        v("m_Filter", m_Filter);
    }

    Camera* GetCameraCache() const { return m_CameraCache.Get(); }
    Canvas* GetCanvas() const { return m_Canvas.Get(); }

    // The direction of a clamped screen point from the screen's centre, in degrees from the screen's
    // up: positive to the left (dx <= 0), negative to the right; 0 at the centre.
    static float ScreenRotation(Vec2 pixel, Vec2 screenSize);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    // One perception to show, with what sorts it: its distance from the camera, then its place in
    // the search result (ties keep that order).
    struct Entry
    {
        Perception* perception;
        float sqrDistance;
        std::uint32_t order;
    };
    // What the trace last reported of a perception's item.
    struct Reported
    {
        Ref<Perception> perception;
        std::string name; // its object's, kept for when it is gone
        AwareStage stage;
        bool seen; // still shown this frame
    };

    void GatherPerceptions(SceneObject* target, const Camera& camera);
    void MatchItemCount(RectTransform& content, std::size_t count);
    // Places, refreshes and shows or hides one item; whether it is shown.
    bool PlaceItem(SceneObject& item, Perception& perception, SceneObject* target, const Camera& camera,
                   RectTransform& content);
    Rgba StageColor(AwareStage stage) const;
    void TraceShown(Perception& perception, float level);
    void TraceEndFrame();

    Ref<Camera> m_CameraCache;
    Ref<Canvas> m_Canvas;
    ScriptArgs m_ArgsComponent;
    ScriptArgs m_ArgsTarget;
    std::array<Vec3, 4> m_ContentCorners{};
    std::vector<Entry> m_Entries;
    std::vector<Reported> m_Reported;
};

} // namespace vigil
