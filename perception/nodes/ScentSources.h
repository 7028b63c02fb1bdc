#pragma once
// Value sources that read a perception's smell: scent intensities, the marker of a tag's trace and
// the next marker along its trail. An enemy that keeps walking to "Follow Scent" moves from the
// strongest marker it smells towards newer ones, that is towards where the source went.
// Each reading evaluates its settings anew; a missing perception, smell sensor, trace or marker gives
// the neutral value (0, none, the zero vector, the empty text) and logs nothing.
#include "perception/nodes/GetSceneObjectPerception.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/Matches.h"

#include <string>

namespace vigil
{

class Scent;

// The score of the tag's trace in the smell sensor's latest run; with any tag, the best score.
class GetDecimalScentAt : public Cloneable<GetDecimalScentAt, ValueKind<double>>
{
public:
    ObjectSource m_Perception;
    TextMatch m_ScentTag;

    GetDecimalScentAt();
    VIGIL_NODE_INFO("Scent At", "Perception/Scent At", "The specific scent intensity caught by a Perception component")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_ScentTag", m_ScentTag);
    }
    double Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override;

    static NumberSource Create() { return NumberSource::Make<GetDecimalScentAt>(); }
};

// The running marker of the tag's trace in the perception's smell; null when the perception, its
// smell sensor or the trace is missing, or the marker has expired since the sensor's run.
Scent* CurrentScentOf(const ObjectSource& perception, const TextSource& scentTag, const ScriptArgs& args);
// The marker after the current one along its trail, or the current one when its successor has
// expired (or runs again on another trail); null without a current marker or when it is the newest
// of its trail.
Scent* NextScentOf(const ObjectSource& perception, const TextSource& scentTag, const ScriptArgs& args);

// The settings shared by the four marker kinds: whose smell, and which tag.
template <typename V>
class TGetScentMarker : public ValueKind<V>
{
public:
    ObjectSource m_Perception;
    TextSource m_ScentTag;

    TGetScentMarker() : m_Perception(GetSceneObjectPerception::Create()), m_ScentTag(IdText("my-scent-tag")) {}
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_ScentTag", m_ScentTag);
    }

protected:
    Scent* Current(const ScriptArgs& args) const { return CurrentScentOf(m_Perception, m_ScentTag, args); }
    Scent* Next(const ScriptArgs& args) const { return NextScentOf(m_Perception, m_ScentTag, args); }
    // "Guard[blood]"
    std::string MarkerText() const { return m_Perception.ToString() + "[" + m_ScentTag.ToString() + "]"; }
};

// The marker object of the tag's trace.
class GetSceneObjectScentCurrent : public Cloneable<GetSceneObjectScentCurrent, TGetScentMarker<SceneObject*>>
{
public:
    VIGIL_NODE_INFO("Current Scent", "Perception/Current Scent",
                    "Returns the Scent game object of the highest intensity Scent smelled")
    SceneObject* Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return this->MarkerText(); }

    static ObjectSource Create() { return ObjectSource::Make<GetSceneObjectScentCurrent>(); }
};

// The object of the next marker along the trail of the tag's trace.
class GetSceneObjectScentNext : public Cloneable<GetSceneObjectScentNext, TGetScentMarker<SceneObject*>>
{
public:
    VIGIL_NODE_INFO("Follow Scent", "Perception/Follow Scent",
                    "Returns the Scent game object of the follow-up most intense scent position")
    SceneObject* Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return this->MarkerText() + " Next"; }

    static ObjectSource Create() { return ObjectSource::Make<GetSceneObjectScentNext>(); }
};

// Where the marker of the tag's trace lies.
class GetPositionScentCurrent : public Cloneable<GetPositionScentCurrent, TGetScentMarker<Vec3>>
{
public:
    VIGIL_NODE_INFO("Current Scent", "Perception/Current Scent", "Returns the position of the highest intensity Scent smelled")
    Vec3 Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return this->MarkerText(); }

    static PositionSource Create() { return PositionSource::Make<GetPositionScentCurrent>(); }
};

// Where the next marker along the trail of the tag's trace lies.
class GetPositionScentNext : public Cloneable<GetPositionScentNext, TGetScentMarker<Vec3>>
{
public:
    VIGIL_NODE_INFO("Follow Scent", "Perception/Follow Scent",
                    "Returns the position of the follow-up most intense scent position")
    Vec3 Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return this->MarkerText() + " Next"; }

    static PositionSource Create() { return PositionSource::Make<GetPositionScentNext>(); }
};

// The tag of the strongest trace (the first among equals); empty without traces.
class GetStringScentTagMostIntense : public Cloneable<GetStringScentTagMostIntense, ValueKind<std::string>>
{
public:
    ObjectSource m_Perception;

    GetStringScentTagMostIntense();
    VIGIL_NODE_INFO("Main Scent Tag", "Perception/Main Scent Tag",
                    "Returns the scent tag with the highest intensity smelled by a Perception")
    VIGIL_NODE_EXAMPLE("If the Perception component does not smell any scent it returns an empty string")
    void Describe(FieldVisitor& v) override { v("m_Perception", m_Perception); }
    std::string Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return m_Perception.ToString() + " Main Scent"; }

    static TextSource Create() { return TextSource::Make<GetStringScentTagMostIntense>(); }
};

} // namespace vigil
