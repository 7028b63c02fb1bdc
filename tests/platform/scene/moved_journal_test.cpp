// The scene's journal of moved objects, read through cursors (Scene::ReadMoved).
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

using Names = std::vector<std::string>;

struct MovedJournal : testing::Test
{
    Scene scene;
    MovedCursor cursor;

    MovedJournal() { scene.OpenCursor(cursor); }

    // What moved since the cursor's last read, or {"(behind)"} when the journal cannot tell.
    Names Read(MovedCursor& c)
    {
        Names names;
        if (!scene.ReadMoved(c, [&](SceneObject& o) { names.push_back(o.GetName()); }))
            names.push_back("(behind)");
        return names;
    }
    Names Read() { return Read(cursor); }
};

TEST_F(MovedJournal, ReportsEachMovedObjectOnceWithItsDescendants)
{
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& child = scene.CreateObject("child", &parent);
    SceneObject& still = scene.CreateObject("still");
    EXPECT_EQ(Read(), (Names{"(behind)"})); // a new cursor must look at everything once
    EXPECT_EQ(Read(), Names{});

    child.SetLocalPosition({0, 1, 0});
    parent.SetPosition({5, 0, 0});
    child.SetLocalPosition({0, 2, 0});
    parent.SetPosition({6, 0, 0});
    EXPECT_EQ(Read(), (Names{"child", "parent"})); // once each, in the order they first moved
    EXPECT_EQ(Read(), Names{});

    // Moved and moved back: still a change to report.
    still.SetPosition({1, 0, 0});
    still.SetPosition({0, 0, 0});
    EXPECT_EQ(Read(), (Names{"still"}));
}

TEST_F(MovedJournal, CursorsReadIndependently)
{
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b");
    MovedCursor other;
    scene.OpenCursor(other);
    Read();
    Read(other);

    a.SetPosition({1, 0, 0});
    EXPECT_EQ(Read(), (Names{"a"}));
    b.SetPosition({1, 0, 0});
    a.SetPosition({2, 0, 0}); // read by one cursor, then moved again
    EXPECT_EQ(Read(other), (Names{"b", "a"}));
    EXPECT_EQ(Read(), (Names{"b", "a"}));
    EXPECT_EQ(Read(other), Names{});
}

TEST_F(MovedJournal, DestroyedObjectsAreNotReported)
{
    SceneObject& parent = scene.CreateObject("parent");
    scene.CreateObject("child", &parent);
    SceneObject& other = scene.CreateObject("other");
    Read();
    parent.SetPosition({1, 0, 0});
    other.SetPosition({1, 0, 0});
    scene.Destroy(parent);
    scene.FlushDestroyed();
    EXPECT_EQ(Read(), (Names{"other"}));
}

TEST_F(MovedJournal, AReaderFarBehindIsToldSoAndTheJournalStaysBounded)
{
    SceneObject& walker = scene.CreateObject("walker");
    MovedCursor idle;
    scene.OpenCursor(idle);
    Read();
    Read(idle);
    // The busy reader reads after every move, so each move is a new entry the idle one holds back.
    for (int i = 0; i < 20000; ++i)
    {
        walker.SetPosition({static_cast<float>(i), 0, 0});
        ASSERT_EQ(Read(), (Names{"walker"})) << i;
    }
    EXPECT_EQ(Read(idle), (Names{"(behind)"}));
    EXPECT_EQ(Read(idle), Names{});
    walker.SetPosition({0, 0, 0});
    EXPECT_EQ(Read(idle), (Names{"walker"}));
}

TEST(MovedCursor, OutlivesItsSceneOrGoesFirst)
{
    MovedCursor outliving;
    {
        Scene scene;
        scene.OpenCursor(outliving);
        auto brief = std::make_unique<MovedCursor>();
        scene.OpenCursor(*brief);
        scene.CreateObject("a").SetPosition({1, 0, 0});
        brief.reset();
        EXPECT_EQ(outliving.GetScene(), &scene);
    }
    EXPECT_EQ(outliving.GetScene(), nullptr);
}

} // namespace
} // namespace vigil
