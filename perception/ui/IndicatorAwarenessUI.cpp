/*
 * Keeps one child item under the content for each perception found around the target. Every late
 * update gathers and sorts the perceptions into m_Entries, matches the number of children to them,
 * then places child i for entry i. Placement projects the enemy to a screen pixel, turns that into
 * a content position and passes level, colour and rotation to the item. OnCreate must have found
 * the canvas first, since without one the update does nothing. While tracing is on, m_Reported
 * carries what was shown from frame to frame, so that changes alone are recorded.
 */
#include "perception/ui/IndicatorAwarenessUI.h"

#include "perception/core/Perception.h"
#include "perception/core/SpatialHashPerception.h"
#include "perception/core/Tracker.h"
#include "perception/ui/IndicatorAwarenessItemUI.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

namespace
{
ColorSource ConstantColor(Rgba color) { return ColorSource::Make<GetColorConstant>(color); }
} // namespace

// One scratch list per thread, shared by all instances on it. Its contents hold only until the
// next gather, which is why the results are copied into m_Entries.
std::vector<Perception*>& IndicatorAwarenessUI::ListPerceptions()
{
    static thread_local std::vector<Perception*> list;
    return list;
}

IndicatorAwarenessUI::IndicatorAwarenessUI()
    : m_Camera(ObjectSource::Make<GetSceneObjectMainCamera>()), m_Target(PlayerSource()), m_Radius(ConstantNumber(15.0)),
      m_ColorNone(ConstantColor(Rgba::White())), m_ColorSuspicious(ConstantColor(Rgba::Yellow())),
      m_ColorAlert(ConstantColor(Rgba::Yellow())), m_ColorAware(ConstantColor(Rgba::Red()))
{
}

// Copies the settings only. The canvas, script arguments, entries and trace records start fresh
// and are filled by the copy's own callbacks.
IndicatorAwarenessUI::IndicatorAwarenessUI(const IndicatorAwarenessUI& other)
    : Component(other), m_Camera(other.m_Camera), m_Target(other.m_Target), m_Radius(other.m_Radius),
      m_ColorNone(other.m_ColorNone), m_ColorSuspicious(other.m_ColorSuspicious), m_ColorAlert(other.m_ColorAlert),
      m_ColorAware(other.m_ColorAware), m_ItemTemplate(other.m_ItemTemplate), m_Content(other.m_Content),
      m_KeepInBounds(other.m_KeepInBounds), m_Filter(other.m_Filter)
{
}

// Angle from straight up, positive to the left of the screen centre and negative to the right. On
// an 800 by 600 screen, pixel (800, 300) gives d = (400, 0) and so -90.
float IndicatorAwarenessUI::ScreenRotation(Vec2 pixel, Vec2 screenSize)
{
    const Vec2 d{pixel.x - screenSize.x * 0.5f, pixel.y - screenSize.y * 0.5f};
    const float angle = Vec2::Angle(d, Vec2{0.0f, 1.0f});
    return d.x <= 0.0f ? angle : -angle;
}

void IndicatorAwarenessUI::OnCreate()
{
    m_Canvas = m_Content ? FindCanvas(m_Content->GetObject()) : nullptr;
    m_ArgsComponent = ScriptArgs(GetObject());
}

// The target fills both roles at first; later Self follows the current target and Target is set to
// each candidate being filtered.
void IndicatorAwarenessUI::OnEnable()
{
    SceneObject* target = m_Target.Get(m_ArgsComponent);
    m_ArgsTarget = ScriptArgs(GetRuntime(), target, target);
}

void IndicatorAwarenessUI::OnLateUpdate()
{
    Canvas* canvas = m_Canvas.Get();
    if (canvas == nullptr)
        return;
    SceneObject* cameraObject = m_Camera.Get(m_ArgsComponent);
    Camera* camera = cameraObject != nullptr ? cameraObject->GetComponent<Camera>() : nullptr;
    // Stored before the null test, so that losing the camera also clears the cached one.
    m_CameraCache = camera;
    if (camera == nullptr)
        return;

    SceneObject* target = m_Target.Get(m_ArgsComponent);
    if (target != m_ArgsTarget.GetSelf())
        m_ArgsTarget.Self = target;

    // A null target leaves m_Entries empty, so the matching step below then removes every item.
    GatherPerceptions(target, *camera);
    RectTransform* content = m_Content.Get();
    if (content == nullptr)
        return;
    MatchItemCount(*content, m_Entries.size());
    // Read once for the whole frame; PlaceItem tests each item against these corners.
    m_ContentCorners = content->GetLocalCorners();

    const std::vector<SceneObject*>& items = content->GetObject().GetChildren();
    // There can be fewer items than entries when the template is missing. The entries are sorted,
    // so the enemies nearest the camera get the items.
    for (std::size_t i = 0; i < m_Entries.size() && i < items.size(); ++i)
        PlaceItem(*items[i], *m_Entries[i].perception, target, *camera, *content);
    // Has to follow the placing loop, which marks the records that were shown this frame.
    if (Tracing(GetRuntime()) != nullptr)
        TraceEndFrame();
}

void IndicatorAwarenessUI::GatherPerceptions(SceneObject* target, const Camera& camera)
{
    std::vector<Perception*>& list = ListPerceptions();
    list.clear();
    m_Entries.clear();
    if (target == nullptr)
        return;
    const float radius = static_cast<float>(m_Radius.Get(m_ArgsComponent));
    SpatialHashPerception::Find(GetRuntime(), target->GetPosition(), radius, list);
    // Runs backwards so that an erase shifts only elements already tested.
    for (std::size_t i = list.size(); i-- > 0;)
    {
        Perception* perception = list[i];
        bool keep = &perception->GetObject() != target;
        if (keep && m_Filter.Length() > 0)
        {
            m_ArgsTarget.Target = &perception->GetObject();
            keep = m_Filter.Check(m_ArgsTarget);
        }
        if (!keep)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const Vec3 eye = camera.GetObject().GetPosition();
    for (std::size_t i = 0; i < list.size(); ++i)
        m_Entries.push_back({list[i], Vec3::SqrDistance(eye, list[i]->GetObject().GetPosition()), static_cast<std::uint32_t>(i)});
    // Squared distances give the same order as distances without a square root. std::sort is not
    // stable, so ties fall back to the list position; otherwise equally distant enemies could end
    // up in either order.
    std::sort(m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) {
        return a.sqrDistance != b.sqrDistance ? a.sqrDistance < b.sqrDistance : a.order < b.order;
    });
}

void IndicatorAwarenessUI::MatchItemCount(RectTransform& content, std::size_t count)
{
    SceneObject& parent = content.GetObject();
    Scene& scene = GetScene();
    // Children on their way out (destroyed by someone else this frame) are not items any more.
    for (std::size_t i = parent.GetChildCount(); i-- > 0;)
    {
        SceneObject* child = parent.GetChild(i);
        if (scene.IsBeingDestroyed(*child))
            child->SetParent(nullptr, false);
    }
    // Detached first, so that a child marked for destruction is never counted or reused.
    while (parent.GetChildCount() > count)
    {
        SceneObject* last = parent.GetChild(parent.GetChildCount() - 1);
        last->SetParent(nullptr, false);
        scene.Destroy(*last);
    }
    SceneObject* templ = m_ItemTemplate.Get();
    while (parent.GetChildCount() < count && templ != nullptr)
    {
        const std::size_t before = parent.GetChildCount();
        scene.Instantiate(*templ, &parent);
        if (parent.GetChildCount() == before)
            break; // a template the copy cannot be placed under: give up rather than loop
    }
}

// Returns whether the item ends up shown. An item without a RectTransform, or whose pixel cannot
// be mapped into the content, is hidden.
bool IndicatorAwarenessUI::PlaceItem(SceneObject& item, Perception& perception, SceneObject* target,
                                     const Camera& camera, RectTransform& content)
{
    RectTransform* rect = item.GetComponent<RectTransform>();
    if (rect == nullptr)
    {
        item.SetActiveQuietly(false);
        return false;
    }
    // The middle of the enemy's body.
    SceneObject& enemy = perception.GetObject();
    Vec3 anchor = enemy.GetPosition();
    if (const Actor* actor = enemy.GetComponent<Actor>())
        anchor.y += actor->m_Height * 0.5f;

    // Behind the camera: mirrored to the front, so the item points the way the enemy is. A point in
    // the camera's plane counts as just in front of it.
    const SceneObject& eye = camera.GetObject();
    // In camera space only the depth is flipped: (2, 1, -5) becomes (2, 1, 5), so an enemy behind
    // to the right still appears on the right.
    Vec3 local = eye.GetRotation().InverseRotate(anchor - eye.GetPosition());
    if (local.z < 0.0f)
        local.z = -local.z;
    // Written as a negated comparison so that a NaN depth is replaced too.
    if (!(local.z >= Camera::MIN_DEPTH))
        local.z = Camera::MIN_DEPTH;
    const Vec3 world = eye.GetPosition() + eye.GetRotation() * local;

    const Vec2 screen = camera.GetPixelSize();
    const Vec3 projected = camera.WorldToScreenPoint(world);
    // Points beyond the screen are held at its edge: x = 950 on an 800 wide screen becomes 800.
    const Vec2 pixel{std::clamp(projected.x, 0.0f, screen.x), std::clamp(projected.y, 0.0f, screen.y)};

    Vec2 point;
    const Canvas* canvas = m_Canvas.Get();
    if (!ScreenPointToLocalPointInRectangle(content, pixel, canvas != nullptr ? canvas->GetEventCamera() : nullptr, point))
    {
        item.SetActiveQuietly(false);
        return false;
    }
    rect->m_Pivot = {0.5f, 0.5f};
    rect->m_AnchorMin = {0.5f, 0.5f};
    rect->m_AnchorMax = {0.5f, 0.5f};
    rect->m_AnchoredPosition = point;

    // Measured after the new position is written, so the bounds belong to this frame's placement.
    const Rect bounds = CalculateRelativeRectBounds(content, *rect);
    const float left = m_ContentCorners[0].x, bottom = m_ContentCorners[0].y;
    const float right = m_ContentCorners[2].x, top = m_ContentCorners[2].y;
    const Vec2 low = bounds.min, high = bounds.Max();
    // The whole item must fit, and touching an edge counts as inside. This is decided before the
    // shift below, so an item pushed back into the content still reports itself as off screen.
    const bool onScreen = low.x >= left && high.x <= right && low.y >= bottom && high.y <= top;
    if (m_KeepInBounds)
    {
        // With right = 400 and high.x = 430 the shift is -30. An item overflowing both sides is
        // aligned to the right edge, or to the bottom edge vertically.
        Vec2 shift{};
        if (high.x > right)
            shift.x = right - high.x;
        else if (low.x < left)
            shift.x = left - low.x;
        if (low.y < bottom)
            shift.y = bottom - low.y;
        else if (high.y > top)
            shift.y = top - high.y;
        rect->m_AnchoredPosition = rect->m_AnchoredPosition + shift;
    }

    // Uses the clamped pixel, not the shifted item position, so keeping an item in bounds does not
    // change its rotation.
    const float rotation = ScreenRotation(pixel, screen);
    float level = 0.0f;
    if (IndicatorAwarenessItemUI* ui = item.GetComponent<IndicatorAwarenessItemUI>())
    {
        const Tracker* tracker = perception.GetTracker(target);
        // An enemy that has no tracker for the target counts as level 0.
        level = tracker != nullptr ? tracker->GetAwareness() : 0.0f;
        ui->Refresh(level, StageColor(GetAwareStage(level)), onScreen, rotation);
    }
    const bool shown = m_KeepInBounds || onScreen;
    item.SetActiveQuietly(shown);
    if (shown && Tracing(GetRuntime()) != nullptr)
        TraceShown(perception, level);
    return shown;
}

Rgba IndicatorAwarenessUI::StageColor(AwareStage stage) const
{
    switch (stage)
    {
    case AwareStage::Suspicious:
        return m_ColorSuspicious.Get(m_ArgsComponent);
    case AwareStage::Alert:
        return m_ColorAlert.Get(m_ArgsComponent);
    case AwareStage::Aware:
        return m_ColorAware.Get(m_ArgsComponent);
    case AwareStage::None:
        break;
    }
    // Reached for None and for a value outside the listed stages.
    return m_ColorNone.Get(m_ArgsComponent);
}

// Tracing must be on, as the caller has checked, because the trace is dereferenced. A perception
// seen for the first time records a show; after that only a change of stage is recorded.
void IndicatorAwarenessUI::TraceShown(Perception& perception, float level)
{
    Trace& trace = *Tracing(GetRuntime());
    const AwareStage stage = GetAwareStage(level);
    for (Reported& r : m_Reported)
    {
        if (r.perception.Get() != &perception)
            continue;
        r.seen = true;
        if (r.stage != stage)
        {
            r.stage = stage;
            trace.Record(&GetObject(), TraceEvents::IndicatorStage,
                         {{TraceEvents::IndicatorStage.perception, TraceName(&perception.GetObject())},
                          {TraceEvents::IndicatorStage.stage, std::string(AwareStageName(stage))}});
        }
        return;
    }
    // The name is stored with the record because the hide event is written from it later, without
    // needing the perception.
    m_Reported.push_back({&perception, TraceName(&perception.GetObject()), stage, true});
    trace.Record(&GetObject(), TraceEvents::IndicatorShow,
                 {{TraceEvents::IndicatorShow.perception, m_Reported.back().name},
                  {TraceEvents::IndicatorShow.stage, std::string(AwareStageName(stage))}});
}

// Sweeps the records: one marked this frame loses its mark and stays, an unmarked one is reported
// hidden and removed. An enemy shown in one frame and not in the next is thus reported once.
void IndicatorAwarenessUI::TraceEndFrame()
{
    Trace& trace = *Tracing(GetRuntime());
    for (auto it = m_Reported.begin(); it != m_Reported.end();)
    {
        if (it->seen)
        {
            it->seen = false;
            ++it;
            continue;
        }
        trace.Record(&GetObject(), TraceEvents::IndicatorHide,
                     {{TraceEvents::IndicatorHide.perception, it->name}});
        // erase returns the following element, so this path must not advance the iterator as well.
        it = m_Reported.erase(it);
    }
}

} // namespace vigil
