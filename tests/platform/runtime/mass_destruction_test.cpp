// Destroying many objects at once, in play and at teardown: the handlers run in the order the objects
// were marked (disable, then destroy, subtree by subtree), references read as gone, and what remains
// keeps its order in the hierarchy and in the ticks.
#include "platform/runtime/Runtime.h"
#include "platform/scene/Ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vigil
{
namespace
{

// Writes its object's life into the world's logs and runs the handlers a case gives it.
class Life : public Component
{
public:
    std::vector<std::string>* ends = nullptr;    // "name.disable", "name.destroy"
    std::vector<std::string>* updates = nullptr; // "name"
    std::function<void(Life&)> onUpdate, onDestroy;

protected:
    void OnUpdate() override
    {
        if (updates != nullptr)
            updates->push_back(GetObject().GetName());
        if (onUpdate)
            onUpdate(*this);
    }
    void OnDisable() override
    {
        if (ends != nullptr)
            ends->push_back(GetObject().GetName() + ".disable");
    }
    void OnDestroy() override
    {
        if (ends != nullptr)
            ends->push_back(GetObject().GetName() + ".destroy");
        if (onDestroy)
            onDestroy(*this);
    }
};

struct World
{
    std::vector<std::string> ends, updates;
    std::unique_ptr<Runtime> runtime = std::make_unique<Runtime>(1);
    std::vector<SceneObject*> made; // in creation order

    Scene& GetScene() { return runtime->GetScene(); }
    Life& Make(const std::string& name, SceneObject* parent = nullptr)
    {
        SceneObject& o = GetScene().CreateObject(name, parent);
        made.push_back(&o);
        Life& life = o.AddComponent<Life>();
        life.ends = &ends;
        life.updates = &updates;
        return life;
    }
    Life& LifeOf(const std::string& name) { return *GetScene().Find(name)->GetComponent<Life>(); }
    void Destroy(const std::string& name) { GetScene().Destroy(*GetScene().Find(name)); }
};

// The names of the scene's objects, parents before their children, each list in its order.
void Walk(const std::vector<SceneObject*>& level, std::vector<std::string>& out)
{
    for (const SceneObject* o : level)
    {
        out.push_back(o->GetName());
        Walk(o->GetChildren(), out);
    }
}

std::vector<std::string> Tree(Scene& scene)
{
    std::vector<std::string> out;
    Walk(scene.GetRoots(), out);
    return out;
}

std::vector<std::string> Ended(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& name : names)
        out.push_back(name + ".disable");
    for (const std::string& name : names)
        out.push_back(name + ".destroy");
    return out;
}

std::vector<std::string> Append(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr int N = 200;

TEST(MassDestruction, ManyObjectsGoInOneFrameAndTheRestKeepTheirOrder)
{
    struct Case
    {
        const char* what;
        std::function<void(World&)> build; // makes the objects, parents before their children
        std::function<void(World&)> act;   // marks objects for destruction, before a frame
        std::vector<std::string> ends;     // the handlers of that frame's end, in order
        std::vector<std::string> left;     // the tree that remains
    };
    const auto roots = [](World& w) {
        for (int i = 0; i < N; ++i)
            w.Make(std::to_string(i));
    };
    const auto children = [](World& w) {
        SceneObject& parent = w.Make("P").GetObject();
        for (int i = 0; i < N; ++i)
            w.Make("c" + std::to_string(i), &parent);
    };
    // N / 10 roots "R<k>" with nine children "R<k>.<j>" each.
    const auto families = [](World& w) {
        for (int k = 0; k < N / 10; ++k)
        {
            SceneObject& root = w.Make("R" + std::to_string(k)).GetObject();
            for (int j = 0; j < 9; ++j)
                w.Make("R" + std::to_string(k) + "." + std::to_string(j), &root);
        }
    };
    const auto names = [](const char* prefix, int from, int to, int step) {
        std::vector<std::string> out;
        for (int i = from; step > 0 ? i < to : i > to; i += step)
            out.push_back(prefix + std::to_string(i));
        return out;
    };
    const auto each = [](const std::vector<std::string>& list, const auto& f) {
        std::vector<std::string> out;
        for (const std::string& name : list)
        {
            const std::vector<std::string> part = f(name);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    const auto family = [](const std::string& root) {
        std::vector<std::string> out{root};
        for (int j = 0; j < 9; ++j)
            out.push_back(root + "." + std::to_string(j));
        return out;
    };
    const auto destroyAll = [](const std::vector<std::string>& list) {
        return [list](World& w) {
            for (const std::string& name : list)
                w.Destroy(name);
        };
    };
    const auto one = [](const std::string& name) { return Ended({name}); };

    const std::vector<std::string> odd = names("", 1, N, 2), even = names("", 0, N, 2);
    const std::vector<std::string> oddChildren = names("c", 1, N, 2);
    const std::vector<std::string> oddChildrenBackwards = names("c", N - 1, 0, -2);
    const std::vector<std::string> oddFamilies = names("R", 1, N / 10, 2), evenFamilies = names("R", 0, N / 10, 2);
    std::vector<std::string> oneChildLeft = names("c", 0, N, 1);
    oneChildLeft.erase(oneChildLeft.begin() + N / 2);

    const Case cases[] = {
        {"every other root", roots, destroyAll(odd), each(odd, one), even},
        {"every other child of one parent, marked backwards", children, destroyAll(oddChildrenBackwards),
         each(oddChildrenBackwards, one), Append({"P"}, names("c", 0, N, 2))},
        {"one child among many", children, destroyAll({"c" + std::to_string(N / 2)}), one("c" + std::to_string(N / 2)),
         Append({"P"}, oneChildLeft)},
        {"a parent with its children", children, destroyAll({"P"}), Ended(Append({"P"}, names("c", 0, N, 1))), {}},
        {"every other family, and children of the others", families,
         [&](World& w) {
             for (const std::string& root : oddFamilies)
             {
                 w.Destroy(root);
                 w.Destroy(root + ".4"); // goes with its parent
             }
             for (const std::string& root : evenFamilies)
                 w.Destroy(root + ".4");
         },
         Append(each(oddFamilies, [&](const std::string& r) { return Ended(family(r)); }),
                each(evenFamilies, [&](const std::string& r) { return one(r + ".4"); })),
         each(evenFamilies,
              [&](const std::string& r) {
                  std::vector<std::string> f = family(r);
                  f.erase(f.begin() + 5);
                  return f;
              })},
        {"every object of the level", families, destroyAll(names("R", 0, N / 10, 1)),
         each(names("R", 0, N / 10, 1), [&](const std::string& r) { return Ended(family(r)); }), {}},
        {"every other root, marked from a tick during the frame", roots,
         [&](World& w) {
             w.LifeOf("0").onUpdate = [&, once = false](Life& l) mutable {
                 if (!std::exchange(once, true))
                     for (const std::string& name : odd)
                         l.GetScene().Destroy(*l.GetScene().Find(name));
             };
         },
         each(odd, one), even},
        {"handlers that mark more: a chain, one a round", roots,
         [](World& w) {
             for (int i = 0; i + 1 < N / 2; ++i)
                 w.LifeOf(std::to_string(i)).onDestroy = [i](Life& l) { l.GetScene().Destroy(*l.GetScene().Find(std::to_string(i + 1))); };
             w.Destroy("0");
         },
         each(names("", 0, N / 2, 1), one), names("", N / 2, N, 1)},
        {"handlers that mark objects later in the same round, and look for earlier ones", roots,
         [](World& w) {
             for (int i = 0; i < N; i += 2)
                 w.LifeOf(std::to_string(i)).onDestroy = [i, &w](Life& l) {
                     Scene& scene = l.GetScene();
                     scene.Destroy(*scene.Find(std::to_string(i + 1)));
                     if (i + 2 < N)
                         scene.Destroy(*w.made[static_cast<std::size_t>(i + 2)]); // marked already: no change
                     EXPECT_EQ(scene.Find(std::to_string(i)), nullptr) << i;
                     if (i > 0)
                     {
                         EXPECT_EQ(scene.Find(std::to_string(i - 2), true), nullptr) << i;
                     }
                 };
             for (int i = 0; i < N; i += 2)
                 w.Destroy(std::to_string(i));
         },
         Append(each(even, one), each(odd, one)), {}},
        {"handlers that make objects, inside the dying and outside", roots,
         [](World& w) {
             w.LifeOf("0").onDestroy = [&w](Life& l) {
                 w.Make("debris", &l.GetObject()); // made inside: goes with it, no handlers (never created)
                 w.Make("late");                   // a new root stays
             };
             // A later handler of the round makes a child under an earlier object of the round.
             w.LifeOf("2").onDestroy = [&w](Life& l) { w.Make("straggler", l.GetScene().GetRoots().front()); };
             for (int i = 0; i < 4; ++i)
                 w.Destroy(std::to_string(i));
         },
         each(names("", 0, 4, 1), one), Append(names("", 4, N, 1), {"late"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        World w;
        c.build(w);
        c.act(w);
        std::vector<std::string> made;
        std::vector<Ref<SceneObject>> refs;
        std::vector<Ref<Life>> lives;
        for (SceneObject* o : w.made)
        {
            made.push_back(o->GetName());
            refs.emplace_back(o);
            lives.emplace_back(o->GetComponent<Life>());
        }

        w.runtime->Advance(1.0 / 60.0);
        EXPECT_EQ(w.ends, c.ends);
        EXPECT_EQ(Tree(w.GetScene()), c.left);
        EXPECT_EQ(w.GetScene().GetObjectCount(), c.left.size());
        // New objects take the freed slots; the references to what went stay gone.
        for (int i = 0; i < N; ++i)
            w.GetScene().CreateObject("new");
        for (std::size_t i = 0; i < made.size(); ++i)
        {
            const bool left = std::find(c.left.begin(), c.left.end(), made[i]) != c.left.end();
            EXPECT_EQ(refs[i].IsAlive(), left) << made[i];
            EXPECT_EQ(lives[i].IsAlive(), left) << made[i];
        }

        // The next frame ticks what remains, in the order it was made.
        w.updates.clear();
        w.runtime->Advance(1.0 / 60.0);
        EXPECT_EQ(w.updates, c.left);
    }
}

// Components enabled since the last tick wait in a list of their own; many of them going before
// their first tick leave the others to start and tick in order.
TEST(MassDestruction, ObjectsDestroyedBeforeTheirFirstTickNeverTick)
{
    World w;
    std::vector<Ref<Life>> odd;
    std::vector<std::string> even;
    for (int i = 0; i < N; ++i)
    {
        Life& life = w.Make(std::to_string(i));
        if (i % 2 == 1)
        {
            odd.emplace_back(life);
            w.GetScene().Destroy(life.GetObject());
        }
        else
            even.push_back(std::to_string(i));
    }
    w.GetScene().FlushDestroyed();
    for (const Ref<Life>& life : odd)
        EXPECT_FALSE(life.IsAlive());
    w.runtime->Advance(1.0 / 60.0);
    w.runtime->Advance(1.0 / 60.0);
    EXPECT_EQ(w.updates, Append(even, even));
}

// Tearing the runtime down destroys every family at once, root before children, in the roots'
// order; handlers that destroy other objects and make new ones are seen through.
TEST(MassDestruction, TeardownDestroysEveryObjectThroughItsHandlers)
{
    World w;
    std::vector<std::string> expected;
    for (int k = 0; k < N / 10; ++k)
    {
        const std::string root = "R" + std::to_string(k);
        SceneObject& o = w.Make(root).GetObject();
        std::vector<std::string> family{root};
        for (int j = 0; j < 9; ++j)
            family.push_back(w.Make(root + "." + std::to_string(j), &o).GetObject().GetName());
        expected = Append(expected, Ended(family));
    }
    // The first family's root makes a new root as it goes, which goes in a further round; the last
    // family's destroys a child of the first family, gone already.
    w.LifeOf("R0").onDestroy = [&w](Life& l) { l.GetScene().CreateObject("late").AddComponent<Life>().ends = &w.ends; };
    const Ref<SceneObject> firstChildRef(w.GetScene().Find("R0.0"));
    w.LifeOf("R" + std::to_string(N / 10 - 1)).onDestroy = [firstChildRef](Life& l) {
        if (SceneObject* child = firstChildRef.Get())
            l.GetScene().Destroy(*child);
    };
    w.runtime->Advance(1.0 / 60.0);
    w.ends.clear();
    w.runtime.reset();
    EXPECT_EQ(w.ends, Append(expected, Ended({"late"})));
}

} // namespace
} // namespace vigil
