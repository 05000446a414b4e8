// A new game started in the same process as an earlier one: the game start puts back what
// the program starts with, so that nothing of the last game's settings or effects shows (and
// none of it goes into the new game's saves).
#include <gtest/gtest.h>

#include "effects/particles.h"
#include "effects/weather_sakura.h"
#include "script/engine_services.h"
#include "text/backlog_view.h"

namespace engine {
namespace {

TEST(NewGame, FindsNoBacklogSettingsTurnedPetalsOrParticleWindOfTheLastGame) {
    EngineServices services;
    services.ResetEngineState();
    // What the last game left: a backlog with its own kind, colour, slider and picture; petals
    // that turned while they fell (a petal keeps its turn through a clear and a start); the
    // particles' wind and layer point, and a gust drawn from them.
    const int32_t params[kBacklogParams] = {1, 0x102030, 50, 3, 7};
    for (int i = 0; i < kBacklogParams; ++i) g_aiBacklogParam[i] = params[i];
    LoadSakura("sakura.epa");  // no graphics: no texture, the petals move all the same
    SetSakuraParam(5, 1);
    StartSakura(0);
    for (int frame = 0; frame < 10; ++frame) UpdateSakura();
    ASSERT_NE(Sakura().petals[0].angle, 0.0f);
    ClearSakura();
    *GetParticleGlobals() = ParticleGlobals{{4, 5, 6}, {1, 2, 3}, {0, 300, 400}};
    g_ParticleWind = ParticleWind{12, 2.5f, 3.5f, 4.5f};

    services.ResetEngineState();
    for (int i = 0; i < kBacklogParams; ++i) EXPECT_EQ(g_aiBacklogParam[i], 0) << i;
    EXPECT_EQ(Sakura().running, 0);
    int turned = 0, alive = 0;
    for (const SakuraPetal& p : Sakura().petals) {
        turned += p.angle != 0.0f;
        alive += p.alive != 0;
    }
    EXPECT_EQ(turned, 0);
    EXPECT_EQ(alive, 0);
    const ParticleGlobals& g = *GetParticleGlobals();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.wind_max[i], 0.0f);
        EXPECT_EQ(g.wind_min[i], 0.0f);
        EXPECT_EQ(g.layer_point[i], 0.0f);
    }
    EXPECT_EQ(g_ParticleWind.timer, 0);
    EXPECT_EQ(g_ParticleWind.x, 0.0f);
}

}  // namespace
}  // namespace engine
