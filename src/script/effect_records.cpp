#include "script/effect_records.h"

#include <cstring>

namespace engine {

int32_t g_aiShakeParams[4];
int32_t g_aiSnowParams[4];
int32_t g_aiSakuraParams[4];
int32_t g_aiRainParams[8];

void ResetEffectRecords() {
    std::memset(g_aiShakeParams, 0, sizeof(g_aiShakeParams));
    std::memset(g_aiSnowParams, 0, sizeof(g_aiSnowParams));
    std::memset(g_aiSakuraParams, 0, sizeof(g_aiSakuraParams));
    std::memset(g_aiRainParams, 0, sizeof(g_aiRainParams));
}

// The weather is not built yet: nothing runs that a load could stop or start again.
void StopWeatherForLoad() {}

uint32_t RestoreWeather(uint32_t /*kinds*/, uint32_t effect_mode) {
    return effect_mode;
}

}  // namespace engine
