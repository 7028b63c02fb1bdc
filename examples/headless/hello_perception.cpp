// The smallest headless use of Vigil from code: a guard perceives a player, grows aware, then forgets.
//   build/release/examples/headless/hello_perception
#include "perception/core/Perception.h"
#include "platform/runtime/Runtime.h"

#include <cstdio>

int main()
{
    using namespace vigil;
    Runtime runtime(/*seed*/ 1);
    SceneObject& player = runtime.GetScene().CreateObject("Player");
    Perception& guard = runtime.GetScene().CreateObject("Guard").AddComponent<Perception>();

    guard.EventChangeAwarenessStage.Add([&](SceneObject* target, AwareStage stage) {
        std::printf("%6.2f s  Guard is %s of %s\n", runtime.GetTime().GetTime(),
                    std::string(AwareStageName(stage)).c_str(), target != nullptr ? target->GetName().c_str() : "?");
    });

    guard.Track(&player);
    for (int frame = 0; frame < 60 * 4; ++frame) // four seconds at 60 frames per second
    {
        if (frame < 60)
            guard.AddAwareness(&player, 0.01f); // a second of being noticed
        runtime.Advance(1.0 / 60.0);
    }
    return 0;
}
