// The indicators and meters must not allocate frame after frame once the number of enemies around
// the player stays the same, even while the enemies move, levels change and texts show them. This
// binary replaces the global operator new to count allocations while asked.
#include "perception/ui/HudFixture.h"

#include "perception/senses/HearManager.h"
#include "perception/senses/SensorHear.h"
#include "perception/ui/LuminanceUI.h"
#include "perception/ui/NoiseUI.h"
#include "support/AllocationCounter.h"

namespace
{
vigil::testing_support::AllocationCounter& allocations = vigil::testing_support::Allocations();
} // namespace

namespace vigil
{
namespace
{

using HudAllocation = testing_support::HudWorld;

TEST_F(HudAllocation, SteadyFramesAllocateNothing)
{
    player.AddConfiguredComponent<Perception>([](Perception& p) {
        p.m_Sensors.m_Sensors.clear();
        p.m_Sensors.m_Sensors.emplace_back(std::make_unique<SensorHear>());
    });
    std::vector<Perception*> guards;
    for (int i = 0; i < 12; ++i)
    {
        // Around the player, some behind the camera.
        const float angle = static_cast<float>(i) * 0.52f;
        Perception& guard = Enemy("Guard" + std::to_string(i), {8 * std::cos(angle), 0, 8 * std::sin(angle)});
        guard.Track(&player);
        guards.push_back(&guard);
    }
    AddIndicators([](IndicatorAwarenessUI& ui) { ui.m_KeepInBounds = true; });
    Image& bar = Rect("Bar", &hud).GetObject().AddComponent<Image>();
    Text& label = Rect("Label", &hud).GetObject().AddComponent<Text>();
    scene.CreateObject("Light").AddConfiguredComponent<LuminanceUI>([&](LuminanceUI& m) {
        m.m_Lit.m_Fill = &bar;
        m.m_Lit.m_Percent = &label;
    });
    scene.CreateObject("Noise").AddComponent<NoiseUI>();

    auto frame = [&](int n) {
        for (std::size_t i = 0; i < guards.size(); ++i)
        {
            SceneObject& o = guards[i]->GetObject();
            o.SetPosition(o.GetPosition() + Vec3{0.01f * static_cast<float>(n % 7) - 0.03f, 0, 0.02f});
            guards[i]->SetAwareness(&player, static_cast<float>((n + static_cast<int>(i) * 5) % 100) / 100.0f);
        }
        runtime.Service<HearManager>().SetGlobalDin(static_cast<float>(n % 10) / 10.0f);
        Frame();
    };
    for (int n = 0; n < 30; ++n)
        frame(n);
    ASSERT_EQ(ItemCount(), guards.size());
    allocations.count = 0;
    allocations.counting = true;
    for (int n = 30; n < 130; ++n)
        frame(n);
    allocations.counting = false;
    EXPECT_EQ(allocations.count, 0);
    EXPECT_EQ(ItemCount(), guards.size());
}

} // namespace
} // namespace vigil
