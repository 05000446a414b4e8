/*
 * Starts the text engine with a link through which the markup reads game variables by index,
 * refusing any index past the bank, and stops it again.
 */
#include "script/text_services.h"

#include "script/variables.h"
#include "text/text_engine.h"
#include "text/text_game_link.h"

namespace engine {

void StartTextEngineForGame() {
    TextGameLink link;
    link.game_variable = [](uint32_t index, int32_t* value) {
        if (index >= kGameVarCount) return false;
        *value = g_aiGameVar[index];
        return true;
    };
    SetTextGameLink(link);
    InitTextEngine();
}

void StopTextEngineForGame() {
    TermTextEngine();
}

}  // namespace engine
