/*
 * Checks the scene's object model: transforms and hierarchy, component life cycle and ticks,
 * lookups, copies made from templates, weak references and deferred destruction. Most tests follow
 * one pattern: build a small scene, cause a change, then compare a log of hook calls or the state
 * of the objects. Destroy only requests removal, so a test has to call FlushDestroyed, or let the
 * scene end, before it looks at the result. Later tests put changes inside the hooks themselves,
 * to see that the walks over objects and components cope with them.
 */
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

// Compares each axis on its own, because rotations leave small rounding errors that an exact
// comparison would trip over.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Records its life cycle into a shared timeline.
class Probe : public Component
{
public:
    Probe() = default;
    // The log is borrowed, not owned, and must outlive the component. Tests that use one declare
    // it before the scene, so it is still there when the scene's end destroys what is left.
    Probe(std::vector<std::string>* log, std::string name, int order = 0) : m_Log(log), m_Name(std::move(name)), m_Order(order) {}
    // Lower values tick earlier; equal values fall back to the order of enabling.
    int ExecutionOrder() const override { return m_Order; }

    std::vector<std::string>* m_Log = nullptr;
    std::string m_Name;
    int m_Order = 0;

protected:
    void Note(const char* what)
    {
        // A probe made without a log stays silent, which lets lookup and reference tests use it as
        // a plain component.
        if (m_Log != nullptr)
            m_Log->push_back(m_Name + "." + what);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnPhysicsStep() override { Note("step"); }
    void OnLateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
};

// Adds nothing to Probe but a type of its own, so tests can ask whether a lookup for the base
// finds a derived kind and whether one for the derived kind passes over the base.
class OtherProbe : public Probe
{
public:
    using Probe::Probe;
};

using Timeline = std::vector<std::string>;

// A final kind is found by its kind alone, on the object it was added to and on copies.
class Marker final : public Component
{
public:
    // Tells one instance from another, and shows whether a copy took over the original's settings.
    int value = 0;
};

TEST(Components, LookupsFindFinalAndDerivedKindsOnOriginalsAndCopies)
{
    Scene scene;
    SceneObject& o = scene.CreateObject("O");
    o.AddComponent<OtherProbe>();
    // Asked before any Marker exists, so a remembered "not found" would show as a failure in the
    // next lookup.
    EXPECT_EQ(o.GetComponent<Marker>(), nullptr);
    Marker& marker = o.AddComponent<Marker>();
    marker.value = 7;
    EXPECT_EQ(o.GetComponent<Marker>(), &marker);
    EXPECT_NE(o.GetComponent<Probe>(), nullptr); // a base finds its subclass
    SceneObject& copy = scene.Instantiate(o);
    ASSERT_NE(copy.GetComponent<Marker>(), nullptr);
    // The copy owns a separate component that has only the value in common.
    EXPECT_NE(copy.GetComponent<Marker>(), &marker);
    EXPECT_EQ(copy.GetComponent<Marker>()->value, 7);
    // Once the last one is gone the kind is not found, while other kinds still are.
    scene.Destroy(marker);
    scene.FlushDestroyed();
    EXPECT_EQ(o.GetComponent<Marker>(), nullptr);
    EXPECT_NE(o.GetComponent<Probe>(), nullptr);
    // The kind can come back after its last instance has gone, and must be found again with the
    // new value.
    o.AddComponent<Marker>().value = 9;
    ASSERT_NE(o.GetComponent<Marker>(), nullptr);
    EXPECT_EQ(o.GetComponent<Marker>()->value, 9);
}

// A kind with no tick hooks: it says so, and the scene leaves it out of its tick walks.
class Quiet : public Probe
{
public:
    using Probe::Probe;
    // The inherited tick hooks would still write to the log, so if the scene ticked this kind, the
    // log would give it away.
    bool Ticks() const override { return false; }
};

TEST(Components, KindsThatDoNotTickStillLiveAndDieButAreLeftOutOfTicks)
{
    Timeline log;
    Scene scene;
    SceneObject& o = scene.CreateObject("o");
    o.AddComponent<Probe>(&log, "a");
    Quiet& quiet = o.AddComponent<Quiet>(&log, "quiet");
    o.AddComponent<Probe>(&log, "b");
    // Start is called during the first update tick, directly before the component's own update.
    // Since quiet is left out of ticks, it gets no start either.
    scene.Tick(TickPhase::Update);
    scene.Tick(TickPhase::PhysicsStep);
    EXPECT_EQ(log, (Timeline{"a.create", "a.enable", "quiet.create", "quiet.enable", "b.create", "b.enable", "a.start",
                             "a.update", "b.start", "b.update", "a.step", "b.step"}));
    log.clear();
    // Enabling and disabling still reach the component outside ticks, and destroying an enabled
    // one disables it first.
    quiet.SetEnabled(false);
    quiet.SetEnabled(true);
    scene.Destroy(quiet);
    scene.FlushDestroyed();
    EXPECT_EQ(log, (Timeline{"quiet.disable", "quiet.enable", "quiet.disable", "quiet.destroy"}));
}

TEST(SceneObject, IdentitiesAreUniqueAndNeverZero)
{
    Scene scene;
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b");
    EXPECT_NE(a.GetInstanceId(), 0);
    EXPECT_NE(b.GetInstanceId(), 0);
    EXPECT_NE(a.GetInstanceId(), b.GetInstanceId());
    Scene other;
    // Identities must differ between scenes as well, not just within one.
    EXPECT_NE(other.CreateObject("c").GetInstanceId(), a.GetInstanceId());
}

TEST(SceneObject, HierarchyComposesPositionRotationAndScale)
{
    Scene scene;
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& child = scene.CreateObject("child", &parent);
    // Each part of the parent's transform changes the child's result: the local (0, 0, 1) is
    // scaled to (0, 0, 2), turned by 90 degrees to (2, 0, 0), and moved by 10 to (12, 0, 0).
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(Quat::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});

    // The child sits one unit ahead of the parent, scaled by 2 and turned to +x.
    ExpectNear(child.GetPosition(), {12, 0, 0});
    ExpectNear(child.GetForward(), {1, 0, 0});
    ExpectNear(child.GetLossyScale(), {2, 2, 2});

    // Moving the parent moves the child; setting a world position converts back to local.
    parent.SetPosition({0, 5, 0});
    ExpectNear(child.GetPosition(), {2, 5, 0});
    // Worked backwards: the offset from the parent is (0, 0, 4) in the world. Undoing the 90
    // degree turn gives (-4, 0, 0), and dividing by the scale of 2 gives (-2, 0, 0).
    child.SetPosition({0, 5, 4});
    ExpectNear(child.GetLocalPosition(), {-2, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.GetPosition()), child.GetLocalPosition());
    ExpectNear(parent.TransformPoint({0, 0, 1}), {2, 5, 0});

    // Reparenting keeps the world transform by default.
    const Vec3 before = child.GetPosition();
    ASSERT_TRUE(child.SetParent(nullptr));
    ExpectNear(child.GetPosition(), before);
    ExpectNear(child.GetForward(), {1, 0, 0});
    EXPECT_EQ(parent.GetChildCount(), 0u);
}

TEST(SceneObject, RefusesCyclesAndTracksTransformVersions)
{
    Scene scene;
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b", &a);
    // Both refusals protect the tree: putting a under its own child, or under itself, would close
    // a loop that walks up or down could not leave.
    EXPECT_FALSE(a.SetParent(&b));
    EXPECT_FALSE(a.SetParent(&a));
    // Only inequality is checked afterwards, so callers may treat these numbers as change markers
    // but not as counts of moves.
    const auto version = b.GetTransformVersion();
    const auto epoch = scene.GetTransformEpoch();
    a.SetLocalPosition({1, 0, 0});
    EXPECT_NE(b.GetTransformVersion(), version); // a child's world moved with its parent
    EXPECT_NE(scene.GetTransformEpoch(), epoch);
}

TEST(Components, LifeCycleOrderOnAddActivateAndDestroy)
{
    Timeline log;
    Scene scene;
    SceneObject& parent = scene.CreateObject("p");
    SceneObject& child = scene.CreateObject("c", &parent);
    parent.SetActive(false);
    // P2 is added after C1 on purpose: the expected logs list both parent components first, so the
    // order follows the hierarchy and then the order of adding within an object.
    parent.AddComponent<Probe>(&log, "P1");
    child.AddComponent<Probe>(&log, "C1");
    parent.AddComponent<Probe>(&log, "P2");
    EXPECT_TRUE(log.empty()); // nothing is created while inactive

    parent.SetActive(true);
    EXPECT_EQ(log, (Timeline{"P1.create", "P1.enable", "P2.create", "P2.enable", "C1.create", "C1.enable"}));
    log.clear();

    parent.SetActive(false);
    EXPECT_EQ(log, (Timeline{"P1.disable", "P2.disable", "C1.disable"}));
    // The child's own flag is untouched by its parent, which is why it comes back when the parent
    // is activated again.
    EXPECT_FALSE(child.IsActiveInHierarchy());
    EXPECT_TRUE(child.IsActiveSelf());
    log.clear();

    parent.SetActive(true);
    scene.Destroy(parent);
    EXPECT_TRUE(parent.IsActiveInHierarchy()); // destruction waits for the end of the frame
    log.clear();
    scene.FlushDestroyed();
    // The whole subtree is disabled before the first destroy hook runs, so such a hook does not
    // meet a neighbour that is still enabled.
    EXPECT_EQ(log, (Timeline{"P1.disable", "P2.disable", "C1.disable", "P1.destroy", "P2.destroy", "C1.destroy"}));
    EXPECT_EQ(scene.GetObjectCount(), 0u);
}

TEST(Components, EnabledFlagAndActiveAndEnabled)
{
    Timeline log;
    Scene scene;
    SceneObject& o = scene.CreateObject("o");
    // The function runs before the create hook, so the log and name set in it are already in place
    // for "X.create".
    auto& probe = o.AddConfiguredComponent<Probe>([&](Probe& p) {
        p.m_Log = &log;
        p.m_Name = "X";
        p.SetEnabled(false); // configured before creation: created but never enabled
    });
    EXPECT_EQ(log, (Timeline{"X.create"}));
    EXPECT_FALSE(probe.IsActiveAndEnabled());
    probe.SetEnabled(true);
    EXPECT_TRUE(probe.IsActiveAndEnabled());
    // Deactivating the object runs the disable hook but keeps the component's own flag, so the two
    // queries now give different answers.
    o.SetActive(false);
    EXPECT_TRUE(probe.IsEnabled());
    EXPECT_FALSE(probe.IsActiveAndEnabled());
    EXPECT_EQ(log, (Timeline{"X.create", "X.enable", "X.disable"}));
}

TEST(Components, TicksFollowExecutionOrderThenEnableOrder)
{
    Timeline log;
    Scene scene;
    SceneObject& o = scene.CreateObject("o");
    // Added in nearly the reverse of the expected order, so ticking by order of adding would fail.
    // The two components with order 0 sit on different objects, which shows that the order holds
    // across the scene.
    o.AddComponent<Probe>(&log, "hud", 51);
    o.AddComponent<Probe>(&log, "perception", 50);
    o.AddComponent<Probe>(&log, "plainA", 0);
    scene.CreateObject("o2").AddComponent<Probe>(&log, "plainB", 0);
    // Drops the create and enable entries so that just the ticks are compared.
    log.clear();
    scene.Tick(TickPhase::Update);
    // Each component starts right before its own first update; the scene does not start all of
    // them first.
    EXPECT_EQ(log, (Timeline{"plainA.start", "plainA.update", "plainB.start", "plainB.update", "perception.start",
                             "perception.update", "hud.start", "hud.update"}));
    log.clear();
    scene.Tick(TickPhase::PhysicsStep);
    EXPECT_EQ(log, (Timeline{"plainA.step", "plainB.step", "perception.step", "hud.step"}));
}

// Counts its ticks; may disable another component during its own.
class Counted : public Component
{
public:
    // Counting calls, instead of noting that one happened, also reveals a component ticked twice.
    int ticks = 0;
    Component* victim = nullptr; // disabled during this one's tick

protected:
    void OnUpdate() override
    {
        ++ticks;
        if (victim != nullptr)
            victim->SetEnabled(false);
    }
};

// A long walk ticks each component once, and passes over one disabled ahead of it.
TEST(Components, LongTickListsTickEachComponentOnce)
{
    // The list is long so that walking it in pieces would have seams where a component could be
    // missed or repeated.
    Scene scene;
    SceneObject& o = scene.CreateObject("crowd");
    std::vector<Counted*> all;
    for (int i = 0; i < 5000; ++i)
        all.push_back(&o.AddComponent<Counted>());
    // The victim is two places after the one that disables it, so the walk has not reached it yet
    // and its count must stay 0.
    all[10]->victim = all[12];
    scene.Tick(TickPhase::Update);
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i]->ticks, i == 12 ? 0 : 1);
    }
}

// Disables a neighbour and adds a newcomer during its own tick.
class Meddler : public Component
{
public:
    // This pointer and the log are used without a check, so both must be set before the first
    // tick.
    Component* m_Victim = nullptr;
    Timeline* m_Log = nullptr;
    bool m_Done = false;

protected:
    void OnUpdate() override
    {
        m_Log->push_back("meddler");
        // Without this flag each tick would add another newcomer, and the second tick's log would
        // not match.
        if (!m_Done)
        {
            m_Done = true;
            m_Victim->SetEnabled(false);
            // Adds to the very object being ticked, so both its component list and the scene's
            // tick list may grow during the walk.
            GetObject().AddComponent<Probe>(m_Log, "newcomer");
        }
    }
};

TEST(Components, ChangesDuringATickTakeEffectSafely)
{
    Timeline log;
    Scene scene;
    SceneObject& o = scene.CreateObject("o");
    auto& meddler = o.AddComponent<Meddler>();
    auto& victim = o.AddComponent<Probe>(&log, "victim");
    meddler.m_Victim = &victim;
    meddler.m_Log = &log;
    log.clear();
    scene.Tick(TickPhase::Update);
    // The newcomer is created and enabled at once but gets no start or update in this tick; those
    // come in the next one. The victim, disabled before its turn, logs no update at all.
    EXPECT_EQ(log, (Timeline{"meddler", "victim.disable", "newcomer.create", "newcomer.enable"}));
    log.clear();
    scene.Tick(TickPhase::Update);
    EXPECT_EQ(log, (Timeline{"meddler", "newcomer.start", "newcomer.update"}));
}

TEST(Components, LookupOnObjectDescendantsAndAncestors)
{
    Scene scene;
    SceneObject& root = scene.CreateObject("root");
    SceneObject& mid = scene.CreateObject("mid", &root);
    SceneObject& leaf = scene.CreateObject("leaf", &mid);
    // The derived kind sits nearer the root and the base kind further down, so a search for the
    // base shows both that derived kinds count and that depth decides.
    auto& onMid = mid.AddComponent<OtherProbe>();
    auto& onLeaf = leaf.AddComponent<Probe>();
    EXPECT_EQ(root.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(), &onMid); // derived kinds match, nearest first
    EXPECT_EQ(root.GetComponentInChildren<OtherProbe>(), &onMid);
    EXPECT_EQ(leaf.GetComponentInParent<OtherProbe>(), &onMid);
    // The search upwards includes the object it starts from.
    EXPECT_EQ(leaf.GetComponentInParent<Probe>(), &onLeaf);
    // This also makes the leaf inactive, so the default search from the root has nothing left to
    // find until inactive objects are asked for.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Probe>(true), &onMid);
    std::vector<Probe*> all;
    root.GetComponentsInChildren(all, true);
    EXPECT_EQ(all, (std::vector<Probe*>{&onMid, &onLeaf}));
}

TEST(WeakReferences, ReadAsGoneAfterDestructionAtTheEndOfTheFrame)
{
    Scene scene;
    SceneObject& o = scene.CreateObject("o");
    SceneObject& child = scene.CreateObject("child", &o);
    auto& probe = child.AddComponent<Probe>();
    auto& kept = scene.CreateObject("kept").AddComponent<Probe>();
    // References are made to an object, its child and a component on that child, to show that
    // destroying the top object ends all three.
    Ref<SceneObject> objectRef(o);
    Ref<SceneObject> childRef(child);
    Ref<Probe> probeRef(probe);
    Ref<Component> keptRef(&kept);

    scene.Destroy(o);
    EXPECT_TRUE(objectRef); // still there for the rest of the frame
    scene.FlushDestroyed();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(probeRef.Get(), nullptr);
    // IsSet tells a reference whose target has gone from one that was given no target: it stays
    // true although Get returns null.
    EXPECT_TRUE(probeRef.IsSet());
    EXPECT_TRUE(keptRef);

    // A reused slot does not revive an old reference.
    scene.CreateObject("new");
    scene.CreateObject("new2");
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(childRef);

    scene.Destroy(kept);
    scene.FlushDestroyed();
    EXPECT_FALSE(keptRef);
    // Destroying a component leaves its object in the scene.
    EXPECT_NE(scene.Find("kept"), nullptr);
}

TEST(Templates, InstantiateCopiesHierarchySettingsAndComponents)
{
    Timeline log;
    Scene scene;
    SceneObject& templ = scene.CreateObject("Guard");
    // Deactivated before components are added, so the template itself runs no hooks and the log
    // stays empty.
    templ.SetActive(false);
    templ.SetTag("Enemy");
    templ.SetLayer(9);
    templ.SetPosition({1, 2, 3});
    SceneObject& eyes = scene.CreateObject("Eyes", &templ);
    eyes.SetLocalPosition({0, 1.7f, 0});
    eyes.AddComponent<Probe>(&log, "eyes");
    templ.AddComponent<Probe>(&log, "body");

    // The copy takes over the inactive state as well, so its components are not created until it
    // is activated; this leaves time to configure it.
    SceneObject& copy = scene.Instantiate(templ);
    EXPECT_EQ(copy.GetName(), "Guard (Clone)");
    EXPECT_FALSE(copy.IsActiveSelf());
    EXPECT_TRUE(log.empty());
    copy.SetActive(true);
    // The eyes probe was added first, yet body leads: the copy is activated from its top object
    // down.
    EXPECT_EQ(log, (Timeline{"body.create", "body.enable", "eyes.create", "eyes.enable"}));
    EXPECT_EQ(copy.GetTag(), "Enemy");
    EXPECT_EQ(copy.GetLayer(), 9);
    ASSERT_EQ(copy.GetChildCount(), 1u);
    // The copy keeps the template's position, so the child's height is 2 + 1.7 = 3.7.
    ExpectNear(copy.GetChild(0)->GetPosition(), {1, 3.7f, 3});
    EXPECT_NE(copy.GetChild(0)->GetComponent<Probe>(), eyes.GetComponent<Probe>());
    EXPECT_FALSE(templ.IsActiveSelf()); // the template is untouched
}

// A template whose parts refer to one another, directly and from a record inside a component, and
// to an object outside it.
class Linked : public Component
{
public:
    // Puts a reference one level down, where it can be reached only by going through the record's
    // own description.
    struct Parts : Describable
    {
        Ref<Probe> probe;
        void Describe(FieldVisitor& v) override { v("probe", probe); }
    };
    Ref<SceneObject> m_Object;
    Ref<Linked> m_Self;
    Parts m_Parts;

    // Names each reference to the visitor, the nested one by way of m_Parts. A new reference field
    // needs a line here too, or visitors will not see it.
    void Describe(FieldVisitor& v) override
    {
        v("m_Object", m_Object);
        v("m_Self", m_Self);
        v("m_Parts", m_Parts);
    }
};

TEST(Templates, InstantiatePointsReferencesIntoTheCopyAtTheCopy)
{
    Scene scene;
    SceneObject& outside = scene.CreateObject("Outside");
    SceneObject& templ = scene.CreateObject("Item");
    SceneObject& icon = scene.CreateObject("Icon", &templ);
    Probe& iconProbe = icon.AddComponent<Probe>();
    Linked& links = templ.AddComponent<Linked>();
    // These three point inside the template, each in a different way: to a child object, to the
    // component itself and to a component on the child.
    links.m_Object = &icon;
    links.m_Self = &links;
    links.m_Parts.probe = &iconProbe;
    Linked& outward = icon.AddComponent<Linked>();
    // The target lies outside the template, so the copy must go on pointing to the same object and
    // not to a copy of it.
    outward.m_Object = &outside;
    // Points upwards, from the child to its parent's component, so it comes out right only if the
    // mapping covers the whole hierarchy and not just what lies below.
    outward.m_Self = &links; // another component of the template

    SceneObject& copy = scene.Instantiate(templ);
    const Linked& copied = *copy.GetComponent<Linked>();
    SceneObject* copiedIcon = copy.GetChild(0);
    EXPECT_EQ(copied.m_Object.Get(), copiedIcon);
    // If references were copied as they stand, this would be the template's component instead.
    EXPECT_EQ(copied.m_Self.Get(), &copied);
    EXPECT_EQ(copied.m_Parts.probe.Get(), copiedIcon->GetComponent<Probe>());
    const Linked& copiedOutward = *copiedIcon->GetComponent<Linked>();
    EXPECT_EQ(copiedOutward.m_Object.Get(), &outside);
    EXPECT_EQ(copiedOutward.m_Self.Get(), &copied);
    // The template keeps its own.
    EXPECT_EQ(links.m_Object.Get(), &icon);
    EXPECT_EQ(links.m_Parts.probe.Get(), &iconProbe);
}

TEST(SceneQueries, FindByNameAndTagSkipsInactive)
{
    Scene scene;
    SceneObject& a = scene.CreateObject("A");
    SceneObject& b = scene.CreateObject("B", &a);
    b.SetTag("Player");
    EXPECT_EQ(scene.Find("B"), &b);
    EXPECT_EQ(scene.FindWithTag("Player"), &b);
    // Only the parent is deactivated, so the lookups must judge B by its state in the hierarchy
    // and not by its own flag.
    a.SetActive(false);
    EXPECT_EQ(scene.Find("B"), nullptr);
    EXPECT_EQ(scene.Find("B", true), &b);
    EXPECT_EQ(scene.FindWithTag("Player"), nullptr);
}

TEST(SceneObject, LayersAreClampedToThirtyTwo)
{
    Scene scene;
    SceneObject& o = scene.CreateObject("o");
    // Valid layers run from 0 to 31; values outside take the nearest end, so 40 becomes 31 and -1
    // becomes 0.
    o.SetLayer(40);
    EXPECT_EQ(o.GetLayer(), 31);
    o.SetLayer(-1);
    EXPECT_EQ(o.GetLayer(), 0);
}

} // namespace
} // namespace vigil

namespace vigil
{
namespace
{

// Runs a handler when destroyed or disabled.
class Hook : public Component
{
public:
    // Handlers are set after the component is added, so on an active object onEnable would miss
    // the first enable. The activation test below therefore adds its hooks under an inactive
    // parent.
    std::function<void(Hook&)> onDestroy;
    std::function<void(Hook&)> onEnable;
    int destroyed = 0;

protected:
    void OnEnable() override
    {
        // Calling an empty std::function throws, so hooks without a handler are passed over.
        if (onEnable)
            onEnable(*this);
    }
    void OnDestroy() override
    {
        ++destroyed;
        if (onDestroy)
            onDestroy(*this);
    }
};

TEST(Destruction, HandlersMayDestroyCreateAndReparentInsideTheDyingSubtree)
{
    Scene scene;
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& child = scene.CreateObject("child", &parent);
    SceneObject& outsider = scene.CreateObject("outsider");
    Hook& later = child.AddComponent<Hook>();
    Ref<SceneObject> debris;
    // Starts as true so the test also fails if the handler does not run at all, since only the
    // refused call sets it to false.
    bool reparented = true;
    parent.AddComponent<Hook>().onDestroy = [&](Hook& h) {
        h.GetScene().Destroy(child);                   // already going: ignored
        h.GetScene().Destroy(later);                   // likewise
        // The weak reference lets the test ask about this object after the flush, when a plain
        // pointer would dangle.
        debris = &h.GetScene().CreateObject("debris", &h.GetObject()); // made inside: goes too
        reparented = child.SetParent(&outsider);       // refused while dying
    };
    scene.Destroy(parent);
    scene.FlushDestroyed();
    EXPECT_FALSE(reparented);
    EXPECT_FALSE(debris);
    // Only the outsider is left: the parent, the child and the debris are gone, and the refused
    // move added nothing below it.
    EXPECT_EQ(scene.GetObjectCount(), 1u);
    EXPECT_EQ(scene.GetRoots(), (std::vector<SceneObject*>{&outsider}));
}

// Both subtrees are already due when the flush begins, and a's handler asks again for parts of b.
// Acting on those requests later would touch objects that had been freed with b.
TEST(Destruction, RequestsForAnotherDoomedSubtreeMadeDuringTheFlushAreDropped)
{
    Scene scene;
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b");
    SceneObject& x = scene.CreateObject("x", &b);
    Hook& onB = b.AddComponent<Hook>();
    Hook& onX = x.AddComponent<Hook>();
    bool moved = true;
    a.AddComponent<Hook>().onDestroy = [&](Hook& h) {
        h.GetScene().Destroy(x);    // inside b, which goes later in the same flush
        h.GetScene().Destroy(onB);
        moved = x.SetParent(nullptr); // refused: x's parent is on its way out
    };
    // The order matters: a has to go first, so that its handler runs while b and x still exist.
    scene.Destroy(a);
    scene.Destroy(b);
    scene.FlushDestroyed();
    EXPECT_FALSE(moved);
    EXPECT_EQ(scene.GetObjectCount(), 0u);
    (void)onX;
}

TEST(Destruction, AComponentAndItsObjectDestroyedInOneFrameGetOneOnDestroy)
{
    Scene scene;
    SceneObject& o = scene.CreateObject("o");
    int calls = 0;
    o.AddComponent<Hook>().onDestroy = [&](Hook&) { ++calls; };
    // The component is requested on its own and again through its object; the two requests must
    // lead to one call of the hook.
    scene.Destroy(*o.GetComponent<Hook>());
    scene.Destroy(o);
    scene.FlushDestroyed();
    EXPECT_EQ(calls, 1);
}

TEST(Destruction, UnloadingAScenePassesThroughHandlersThatDestroyChildren)
{
    // Declared outside the inner block so that it outlives the scene, whose destructor runs the
    // handlers that count.
    int calls = 0;
    {
        Scene scene;
        SceneObject& parent = scene.CreateObject("parent");
        SceneObject& child = scene.CreateObject("child", &parent);
        parent.AddComponent<Hook>().onDestroy = [&](Hook& h) {
            ++calls;
            // The child is going anyway as the scene unloads, so this request must not run its
            // handler a second time: one call each for parent and child makes 2.
            h.GetScene().Destroy(child);
        };
        child.AddComponent<Hook>().onDestroy = [&](Hook&) { ++calls; };
    }
    EXPECT_EQ(calls, 2);
}

TEST(Templates, InstantiatingUnderTheOriginalDoesNotCopyTheCopy)
{
    Scene scene;
    SceneObject& o = scene.CreateObject("o");
    scene.CreateObject("leaf", &o);
    // The copy becomes a child of the object being copied. If the children were read while the
    // copy was already among them, it would contain itself; instead it has only the leaf, and the
    // original has the leaf and the copy.
    SceneObject& copy = scene.Instantiate(o, &o);
    EXPECT_EQ(copy.GetParent(), &o);
    EXPECT_EQ(copy.GetChildCount(), 1u);
    EXPECT_EQ(o.GetChildCount(), 2u);
}

TEST(Activation, AChildThatReparentsItselfDoesNotStopItsSiblingsFromStarting)
{
    Scene scene;
    SceneObject& parent = scene.CreateObject("parent");
    parent.SetActive(false);
    SceneObject& first = scene.CreateObject("first", &parent);
    SceneObject& second = scene.CreateObject("second", &parent);
    // Leaving the parent shortens its list of children while activation is walking it. A walk by
    // position alone would then skip the second child, which has moved into the first one's place.
    first.AddComponent<Hook>().onEnable = [&](Hook& h) { h.GetObject().SetParent(nullptr); };
    Hook& secondHook = second.AddComponent<Hook>();
    parent.SetActive(true);
    EXPECT_TRUE(secondHook.IsActiveAndEnabled());
    EXPECT_EQ(first.GetParent(), nullptr);
}

TEST(WeakReferences, EqualOnlyForTheSameLife)
{
    Scene scene;
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b");
    // Two references made separately are equal because they name the same living object, not
    // because one was copied from the other.
    EXPECT_EQ(Ref<SceneObject>(a), Ref<SceneObject>(a));
    EXPECT_FALSE(Ref<SceneObject>(a) == Ref<SceneObject>(b));
}

} // namespace
} // namespace vigil
