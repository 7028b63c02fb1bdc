/*
 * Puts colliders through moves, reparenting, disabling, destruction, shape edits and copying, then
 * checks what rays and spheres find. Changes to scene objects reach the physics world at a sync,
 * which a query or a physics step inside Advance brings about when something is pending, so
 * whether a test queries, advances or calls Sync first decides which path it covers. A later sync
 * replaces lastSyncUpdated, so that counter is read right after the sync it describes. Boxes are
 * one unit wide unless a size is given, so a ray meets the near face half a unit before the
 * centre. The last two tests build their own runtimes instead of using the fixture's.
 */
#include "physics_fixture.h"

namespace vigil
{
namespace
{

using Names = std::vector<std::string>;
using WorldTest = PhysicsFixture;

TEST_F(WorldTest, CollidersFollowTheirObjectsBetweenStepsAndAcrossFrames)
{
    SceneObject& mover = BoxAt("mover", {0, 0, 5});
    EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}), "mover");

    // Moved with no physics step in between: the next query sees it.
    mover.SetPosition({10, 0, 5});
    // An empty name stands for no hit, so this shows that the old place is vacated as well as the
    // new one filled.
    EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}), "");
    EXPECT_EQ(FirstHit({10, 0, 0}, {0, 0, 1}), "mover");

    // Moved by its parent, then a frame with physics steps.
    SceneObject& cart = Object("cart", {0, 0, 20});
    SceneObject& cargo = Object("cargo", {0, 1, 0}, 0, &cart);
    Box(cargo);
    mover.SetParent(&cart, false);
    // The mover now sits at the cart's origin and the cargo one unit above it. Their boxes span y
    // -0.5 to 0.5 and 0.5 to 1.5, so a ray at y 0 meets only the mover and a ray at y 1 only the
    // cargo.
    mover.SetLocalPosition({0, 0, 0});
    runtime.Advance(0.05);
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), (Names{"mover"}));
    cart.SetPosition({-7, 0, 20});
    runtime.Advance(0.05);
    EXPECT_EQ(HitNames({-7, 1, 0}, {0, 0, 1}), (Names{"cargo"}));
    EXPECT_EQ(HitNames({-7, 0, 0}, {0, 0, 1}), (Names{"mover"}));
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), Names{});
}

TEST_F(WorldTest, PhysicsStepSyncsOnlyWhatMovedAndCommitsOnlyOnChange)
{
    std::vector<SceneObject*> boxes;
    // Three units between unit boxes keep every ray along z to a single box; b7 stands at x = 3 *
    // 7 = 21.
    for (int i = 0; i < 20; ++i)
        boxes.push_back(&BoxAt("b" + std::to_string(i), {static_cast<float>(3 * i), 0, 5}));
    // Syncing by hand loads all twenty into the static group at once, which gives the zero moving
    // colliders and the baseline that the later counters are compared with.
    World().Sync();
    const PhysicsWorldStats start = World().GetStats();
    EXPECT_EQ(start.colliders, 20u);
    EXPECT_EQ(start.movingColliders, 0u);
    EXPECT_EQ(start.lastSyncUpdated, 20u);

    // Nothing changed: neither steps nor queries sync or commit.
    runtime.Advance(0.1);
    EXPECT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    EXPECT_EQ(World().GetStats().syncs, start.syncs);
    EXPECT_EQ(World().GetStats().sceneCommits, start.sceneCommits);

    // One moves: the physics step (no query involved) re-reads that one alone.
    boxes[7]->SetPosition({21, 3, 5});
    runtime.Advance(0.02);
    // The counters are copied before any query runs, so the extra sync and commit can only come
    // from the physics step.
    PhysicsWorldStats after = World().GetStats();
    EXPECT_EQ(after.syncs, start.syncs + 1);
    EXPECT_EQ(after.sceneCommits, start.sceneCommits + 1);
    EXPECT_EQ(after.lastSyncUpdated, 1u);
    EXPECT_EQ(after.movingColliders, 1u);
    EXPECT_EQ(FirstHit({21, 3, 0}, {0, 0, 1}), "b7");
    EXPECT_EQ(FirstHit({21, 0, 0}, {0, 0, 1}), "");
    EXPECT_EQ(World().GetStats().syncs, after.syncs); // the query found the world current

    // Moving it again keeps it in the moving group and still touches nothing else.
    boxes[7]->SetPosition({21, -3, 5});
    EXPECT_EQ(FirstHit({21, -3, 0}, {0, 0, 1}), "b7");
    EXPECT_EQ(World().GetStats().lastSyncUpdated, 1u);
    EXPECT_EQ(World().GetStats().movingColliders, 1u);
}

TEST_F(WorldTest, AMovedChildOfAMovedParentIsFoundWhereItIsNow)
{
    // The wall spans x -50 to 50 behind all the rays below, so a ray that no longer meets the
    // cargo must still return the wall rather than nothing.
    BoxAt("wall", {0, 0, 40}, {100, 10, 1});
    SceneObject& cart = Object("cart", {0, 0, 10});
    SceneObject& cargo = Object("cargo", {0, 0, 0}, 0, &cart);
    Box(cargo);
    runtime.Advance(0.02); // loaded: both in the static scene
    cart.SetPosition({20, 0, 10});
    // Parent and child are now both waiting to be synced. The cargo's world position has to
    // combine the two moves: (20, 0, 10) plus (0, 0, 5) gives (20, 0, 15).
    cargo.SetLocalPosition({0, 0, 5});
    EXPECT_EQ(HitNames({20, 0, 0}, {0, 0, 1}), (Names{"cargo", "wall"}));
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), (Names{"wall"}));
    // The cargo's own local position is untouched here, so its collider is only found at (-20, 0,
    // 15) if a parent's move reaches its children.
    cart.SetPosition({-20, 0, 10}); // the parent alone now
    runtime.Advance(0.02);
    EXPECT_EQ(FirstHit({-20, 0, 0}, {0, 0, 1}), "cargo");
    EXPECT_EQ(HitNames({20, 0, 0}, {0, 0, 1}), (Names{"wall"}));
    Collider* found[4];
    ASSERT_EQ(World().OverlapSphere({-20, 0, 15}, 0.1f, found, 4), 1);
    EXPECT_EQ(&found[0]->GetObject(), &cargo);
}

TEST_F(WorldTest, MovedAndMovedBackBeforeASyncStaysWhereItWas)
{
    SceneObject& crate = BoxAt("crate", {0, 0, 5});
    World().Sync();
    // The two moves cancel out before anything reads them, so the sync meets a moved object whose
    // position equals the one the world already holds.
    crate.SetPosition({30, 0, 5});
    crate.SetPosition({0, 0, 5});
    runtime.Advance(0.02);
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), (Names{"crate"}));
    EXPECT_EQ(FirstHit({30, 0, 0}, {0, 0, 1}), "");
}

TEST_F(WorldTest, ObjectsDestroyedAfterMovingAreGoneAtTheNextSync)
{
    SceneObject& doomed = BoxAt("doomed", {0, 0, 5});
    SceneObject& parent = Object("parent", {10, 0, 0});
    // The collider belongs to the child, at world position (10, 0, 5), while it is the parent that
    // gets moved and destroyed.
    Box(Object("child", {0, 0, 5}, 0, &parent));
    SceneObject& survivor = BoxAt("survivor", {20, 0, 5});
    World().Sync();
    doomed.SetPosition({0, 0, 6});
    parent.SetPosition({10, 0, 1});
    survivor.SetPosition({20, 0, 7});
    GetScene().Destroy(doomed);
    GetScene().Destroy(parent);
    // Flushing here removes the objects while their moves are still unread, so the following sync
    // must skip them and still apply the survivor's move.
    GetScene().FlushDestroyed();
    runtime.Advance(0.02);
    EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}), "");
    EXPECT_EQ(FirstHit({10, 0, 0}, {0, 0, 1}), "");
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({20, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    // The survivor's centre is at z 7, so its near face is at 6.5; a lost move would give 4.5.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
    EXPECT_EQ(World().GetStats().colliders, 1u);
}

TEST_F(WorldTest, AWorldFarBehindTheScenesJournalRereadsEverything)
{
    SceneObject& walker = BoxAt("walker", {0, 0, 5});
    BoxAt("still", {-10, 0, 5});
    World().Sync();
    // Another reader reads after every move, so each move is an entry the world holds back.
    MovedCursor busy;
    // Opened after the sync, this cursor starts with nothing to read, and from then on it advances
    // on its own while the world's reading position stays behind.
    GetScene().OpenCursor(busy);
    for (int i = 1; i <= 20000; ++i)
    {
        walker.SetPosition({0.001f * static_cast<float>(i), 0, 5});
        GetScene().ReadMoved(busy, [](SceneObject&) {});
    }
    walker.SetPosition({50, 0, 5});
    EXPECT_EQ(FirstHit({50, 0, 0}, {0, 0, 1}), "walker");
    EXPECT_EQ(FirstHit({-10, 0, 0}, {0, 0, 1}), "still");
    // Thousands of moves of one object count as one updated collider, and the box that stood still
    // is not counted even after such a long gap.
    EXPECT_EQ(World().GetStats().lastSyncUpdated, 1u);
}

TEST_F(WorldTest, TiesAcrossTheStaticAndMovingScenesGoToTheLowerInstanceId)
{
    // a1 stays static with the lower id; b1 moves onto b2, which stays static, with the lower id.
    SceneObject& a1 = BoxAt("a1", {0, 0, 5});
    SceneObject& a2 = BoxAt("a2", {0, 50, 5});
    SceneObject& b1 = BoxAt("b1", {10, 50, 5});
    BoxAt("b2", {10, 0, 5});
    World().Sync();
    // Each spot now holds one static and one moving box at equal distance. At x 0 the static one
    // has the lower id and at x 10 the moving one has, so a rule that simply favoured either group
    // would fail one of the pairs.
    a2.SetPosition({0, 0, 5});
    b1.SetPosition({10, 0, 5});
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), (Names{"a1", "a2"}));
    EXPECT_EQ(HitNames({10, 0, 0}, {0, 0, 1}), (Names{"b1", "b2"}));
    EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}), "a1");
    EXPECT_EQ(FirstHit({10, 0, 0}, {0, 0, 1}), "b1");
    // With room for a single result, the tie must be settled before the list is cut, or the box
    // with the higher id could take the only place.
    RaycastHit one[1];
    ASSERT_EQ(World().RaycastAll({10, 0, 0}, {0, 0, 1}, 100.0f, one, 1), 1);
    EXPECT_EQ(one[0].object, &b1);
    Collider* found[1];
    ASSERT_EQ(World().OverlapSphere({0, 0, 5}, 0.1f, found, 1), 1);
    EXPECT_EQ(&found[0]->GetObject(), &a1);
    ASSERT_EQ(World().OverlapSphere({10, 0, 5}, 0.1f, found, 1), 1);
    EXPECT_EQ(&found[0]->GetObject(), &b1);
    EXPECT_EQ(World().GetStats().movingColliders, 2u);
}

TEST_F(WorldTest, RemovalsFromTheLoadedLevelCostNoRebuildUntilCompacted)
{
    std::vector<SceneObject*> row;
    for (int i = 0; i < 100; ++i)
        row.push_back(&BoxAt("r" + std::to_string(i), {static_cast<float>(2 * i), 0, 5}));
    World().Sync();
    const std::uint64_t commits = World().GetStats().sceneCommits;

    // A removal leaves a hole in the static tree: nothing to commit, and the hole is never hit.
    row[10]->GetComponent<BoxCollider>()->SetEnabled(false);
    // The query forces any pending sync, so the unchanged commit count below covers the removal
    // itself and not just work put off.
    EXPECT_EQ(FirstHit({20, 0, 0}, {0, 0, 1}), "");
    EXPECT_EQ(World().GetStats().sceneCommits, commits);
    // Coming back it joins the moving group, leaving the static tree alone.
    row[10]->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_EQ(FirstHit({20, 0, 0}, {0, 0, 1}), "r10");
    EXPECT_EQ(World().GetStats().movingColliders, 1u);

    // Most of the level goes: the static group compacts, and what is left is still found.
    for (int i = 0; i < 90; ++i)
        if (i != 10)
            GetScene().Destroy(*row[static_cast<std::size_t>(i)]);
    // Destroy only marks the objects; they leave during this frame. Eleven remain: r10, skipped by
    // the loop because it now lives in the moving group, and r90 to r99.
    runtime.Advance(0.02);
    for (int i = 80; i < 100; ++i)
    {
        SCOPED_TRACE(i);
        const float x = static_cast<float>(2 * i);
        EXPECT_EQ(FirstHit({x, 0, 0}, {0, 0, 1}), i < 90 ? "" : "r" + std::to_string(i));
    }
    // This ray runs along the whole row, so it would also expose a removed box that is still hit
    // or a survivor listed twice.
    EXPECT_EQ(HitNames({-1, 0, 5}, {1, 0, 0}).size(), 11u);
    EXPECT_EQ(World().GetStats().colliders, 11u);

    // The renumbered survivors can still leave and move.
    row[92]->GetComponent<BoxCollider>()->SetEnabled(false);
    row[95]->SetPosition({190, 0, 50});
    // Of the eleven, r92 is disabled and r95 has left the row for z 50, which leaves nine. Both
    // address colliders whose places in the static group may have changed, so a stale index would
    // remove or move a neighbour instead.
    EXPECT_EQ(HitNames({-1, 0, 5}, {1, 0, 0}),
              (Names{"r10", "r90", "r91", "r93", "r94", "r96", "r97", "r98", "r99"}));
    EXPECT_EQ(FirstHit({190, 0, 40}, {0, 0, 1}), "r95");
}

TEST_F(WorldTest, SettledLateCollidersReturnToTheStaticGroup)
{
    // At y 5 the walker stays clear of the chunk, which lies at y 0, so neither can hide the other
    // from a ray.
    SceneObject& walker = BoxAt("walker", {0, 5, 0});
    World().Sync();
    // A chunk streamed in after load starts in the moving group.
    for (int i = 0; i < 300; ++i)
        BoxAt("late" + std::to_string(i), {static_cast<float>(i % 30) * 2, 0, static_cast<float>(i / 30) * 2 + 10});
    World().Sync();
    EXPECT_EQ(World().GetStats().movingColliders, 300u);

    // While the walker keeps moving, the chunk stands still; after a while it goes back.
    for (int step = 0; step < 200; ++step)
    {
        // Moving the walker every frame keeps giving the world something to sync, while none of
        // the 300 late boxes changes.
        walker.SetPosition({static_cast<float>(step) * 0.01f, 5, 0});
        runtime.Advance(0.02);
    }
    EXPECT_EQ(World().GetStats().movingColliders, 1u);
    EXPECT_EQ(FirstHit({58, 0, 0}, {0, 0, 1}), "late29");
    EXPECT_EQ(FirstHit({1.99f, 5, -5}, {0, 0, 1}), "walker");
    // The last row, i from 270 to 299, stands at z = 9 * 2 + 10 = 28 and holds 30 boxes, all of
    // which must survive the change of group.
    EXPECT_EQ(HitNames({-1, 0, 28}, {1, 0, 0}).size(), 30u);
}

TEST_F(WorldTest, DisabledInactiveAndDestroyedCollidersAreNotHit)
{
    SceneObject& a = BoxAt("a", {0, 0, 3});
    SceneObject& b = BoxAt("b", {0, 0, 6});
    SceneObject& c = BoxAt("c", {0, 0, 9});
    SceneObject& d = BoxAt("d", {0, 0, 12});
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), (Names{"a", "b", "c", "d"}));

    a.GetComponent<BoxCollider>()->SetEnabled(false);
    b.SetActive(false);
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), (Names{"c", "d"}));
    EXPECT_EQ(World().GetStats().colliders, 2u);

    GetScene().Destroy(c);
    // Only the component is destroyed here, so d's object stays in the scene without a collider,
    // whereas c goes as a whole.
    GetScene().Destroy(*d.GetComponent<BoxCollider>());
    runtime.Advance(0.016); // destruction happens at the end of the frame
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), Names{});
    EXPECT_EQ(World().GetStats().colliders, 0u);

    // Coming back, and reusing freed slots for newcomers.
    a.GetComponent<BoxCollider>()->SetEnabled(true);
    b.SetActive(true);
    BoxAt("e", {0, 0, 15});
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), (Names{"a", "b", "e"}));
}

TEST_F(WorldTest, ShapeChangesApplyWhenNotified)
{
    SceneObject& o = Object("ball", {0, 0, 10});
    SphereCollider& s = Sphere(o, 1.0f);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    s.m_Radius = 3.0f;
    // Writing the field alone does not tell the world anything; this call does. The near side then
    // moves from 10 - 1 = 9 to 10 - 3 = 7.
    s.NotifyShapeChanged();
    ASSERT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);

    SceneObject& w = Object("wall", {0, 0, 5});
    MeshCollider& m = Quad(w);
    ASSERT_TRUE(World().Raycast({0.8f, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_EQ(hit.object, &o); // beside the unit quad
    // Scaling takes the quad's half width from 0.5 to 2, so the ray at x 0.8 now meets it before
    // the ball behind.
    for (Vec3& v : m.m_Vertices)
        v = v * 4.0f;
    m.NotifyShapeChanged();
    ASSERT_TRUE(World().Raycast({0.8f, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_EQ(hit.object, &w);
}

TEST_F(WorldTest, MovingMeshIsRefittedAndStaysSingleSided)
{
    SceneObject& w = Object("door", {0, 0, 5});
    Quad(w);
    for (int step = 1; step <= 3; ++step)
    {
        SCOPED_TRACE(step);
        w.SetPosition({static_cast<float>(2 * step), 0, 5});
        runtime.Advance(0.02);
        RaycastHit hit;
        ASSERT_TRUE(World().Raycast({static_cast<float>(2 * step), 0, 0}, {0, 0, 1}, 100.0f, &hit));
        EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
        // The quad moves two units a step, so the previous place must be empty. The next ray comes
        // from behind, where a single-sided mesh is not hit.
        EXPECT_FALSE(World().Raycast({static_cast<float>(2 * step - 2), 0, 0}, {0, 0, 1}, 100.0f));
        EXPECT_FALSE(World().Raycast({static_cast<float>(2 * step), 0, 10}, {0, 0, -1}, 100.0f));
    }
}

TEST_F(WorldTest, BadMeshIndicesAreSkippedWithAWarning)
{
    SceneObject& o = Object("broken", {0, 0, 5});
    o.AddConfiguredComponent<MeshCollider>([](MeshCollider& m) {
        m.m_Vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        // With four vertices only 0, 1, 2 is usable: 0, 2, 9 points past the end, 3, -1, 0 has a
        // negative index, and the lone 1 at the end is an incomplete triple. The warning counts
        // that leftover too, hence three.
        m.m_Indices = {0, 1, 2, 0, 2, 9, 3, -1, 0, 1};
    });
    EXPECT_TRUE(World().Raycast({-0.2f, 0.2f, 0}, {0, 0, 1}, 100.0f));  // in the good triangle
    EXPECT_FALSE(World().Raycast({0.2f, -0.2f, 0}, {0, 0, 1}, 100.0f)); // in the skipped one
    EXPECT_TRUE(log.Contains("skips 3 triangle(s)"));

    SceneObject& empty = Object("empty", {0, 0, 8});
    empty.AddComponent<MeshCollider>();
    EXPECT_FALSE(World().Raycast({5, 0, 0}, {0, 0, 1}, 100.0f));
}

TEST_F(WorldTest, CopiesRegisterOnTheirOwn)
{
    SceneObject& original = BoxAt("crate", {0, 0, 5});
    original.GetComponent<BoxCollider>()->m_Size = {1, 1, 2};
    original.GetComponent<BoxCollider>()->NotifyShapeChanged();
    SceneObject& copy = GetScene().Instantiate(original);
    copy.SetPosition({3, 0, 5});
    EXPECT_EQ(FirstHit({3, 0, 0}, {0, 0, 1}), "crate (Clone)");
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({3, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    // A depth of 2 puts the near face at 5 - 1 = 4; a copy with the default size would answer 4.5.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f); // size copied
    GetScene().Destroy(copy);
    runtime.Advance(0.016);
    EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}), "crate");
    EXPECT_EQ(FirstHit({3, 0, 0}, {0, 0, 1}), "");
}

TEST_F(WorldTest, NewWorldAfterPlayBeginsPicksUpLiveColliders)
{
    BoxAt("early", {0, 0, 5});
    EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}), "early");
    runtime.BeginPlay(); // drops the world
    // Find has to come before the next query, because that query brings a new world into being,
    // which must then pick up a collider that was registered before it existed.
    EXPECT_EQ(runtime.GetServices().Find<PhysicsWorld>(), nullptr);
    EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}), "early");
    BoxAt("late", {0, 0, 8});
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}), (Names{"early", "late"}));
}

TEST(PhysicsWithoutRuntime, CollidersOnABareSceneStayUnregistered)
{
    // The same steps on a runtime's scene register the collider, so the checks below can tell.
    Runtime runtime{1};
    BoxCollider& held = runtime.GetScene().CreateObject("held").AddComponent<BoxCollider>();
    EXPECT_TRUE(held.IsRegistered());
    // Besides testing the way out, disabling this collider leaves the runtime's world empty, which
    // the zero count near the end relies on.
    held.SetEnabled(false);
    EXPECT_FALSE(held.IsRegistered());

    Scene scene;
    SceneObject& o = scene.CreateObject("o");
    BoxCollider& box = o.AddComponent<BoxCollider>();
    EXPECT_TRUE(box.IsActiveAndEnabled());
    EXPECT_FALSE(box.IsRegistered());
    // Toggling, moving and reporting a shape change each would normally involve the world; with no
    // runtime behind the scene they must pass without registering anything.
    box.SetEnabled(false);
    box.SetEnabled(true);
    o.SetPosition({0, 0, 5});
    box.m_Size = {2, 2, 2};
    box.NotifyShapeChanged();
    EXPECT_TRUE(box.IsActiveAndEnabled());
    EXPECT_FALSE(box.IsRegistered());
    SceneObject& copy = scene.Instantiate(o);
    EXPECT_FALSE(copy.GetComponent<BoxCollider>()->IsRegistered());
    // Nothing of it reached a runtime's world either.
    EXPECT_EQ(runtime.Service<PhysicsWorld>().GetStats().colliders, 0u);
    EXPECT_FALSE(runtime.Service<PhysicsWorld>().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f));
    scene.Destroy(o);
    scene.FlushDestroyed();
}

class FixedAnswer final : public PhysicsQuery
{
public:
    int calls = 0;
    Vec3 lastDirection;

protected:
    int DoRaycastAll(Vec3, Vec3 d, float, RaycastHit*, int, std::uint32_t, TriggerQuery) override
    {
        ++calls;
        lastDirection = d;
        return 0;
    }
    bool DoRaycast(Vec3, Vec3 d, float, RaycastHit* hit, std::uint32_t, TriggerQuery) override
    {
        ++calls;
        lastDirection = d;
        // The hit record is optional for callers, so it is filled only when given. No box in the
        // test lies at distance 42, which makes this answer recognisable.
        if (hit != nullptr)
            hit->distance = 42.0f;
        return true;
    }
    int DoOverlapSphere(Vec3, float, Collider**, int, std::uint32_t, TriggerQuery) override
    {
        ++calls;
        return 0;
    }
};

TEST(PhysicsBackend, GameBackendReplacesTheWorldUntilCleared)
{
    Runtime rt;
    SceneObject& o = rt.GetScene().CreateObject("box");
    o.SetPosition({0, 0, 5});
    o.AddComponent<BoxCollider>();
    EXPECT_EQ(&Physics::Of(rt), &rt.Service<PhysicsWorld>());

    FixedAnswer game;
    Physics::SetBackend(rt, &game);
    EXPECT_EQ(&Physics::Of(rt), &game);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Of(rt).Raycast({0, 0, 0}, {0, 0, 3}, 10.0f, &hit));
    EXPECT_EQ(hit.distance, 42.0f);
    ExpectVecNear(game.lastDirection, {0, 0, 1}); // backends receive unit directions
    // Bad arguments never reach a backend.
    EXPECT_FALSE(Physics::Of(rt).Raycast({0, 0, 0}, {0, 0, 0}, 10.0f));
    EXPECT_EQ(game.calls, 1);

    // Null brings back the runtime's own world, whose answer is the real near face at 5 - 0.5 =
    // 4.5.
    Physics::SetBackend(rt, nullptr);
    EXPECT_TRUE(Physics::Of(rt).Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

} // namespace
} // namespace vigil
