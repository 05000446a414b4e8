/*
 * Keeps the backlog's parameter and layout words in two global arrays, and zeroes both for a new
 * game.
 */
#include "script/backlog_records.h"

#include <cstring>

namespace engine {

int32_t g_aiBacklogParam[kBacklogParamWords];
int32_t g_aiBacklogLayout[kBacklogLayoutWords];

void ResetBacklogRecords() {
    std::memset(g_aiBacklogParam, 0, sizeof(g_aiBacklogParam));
    std::memset(g_aiBacklogLayout, 0, sizeof(g_aiBacklogLayout));
}

}  // namespace engine
