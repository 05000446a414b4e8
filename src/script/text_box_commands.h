// What the text-box commands keep for saved games: the shared game font the script chose last
// (type 0: never chosen; a loaded game then takes type 1 at size 28).
#pragma once

#include <cstdint>

namespace engine {

extern int32_t g_iScriptFontType;
extern int32_t g_iScriptFontSize;

// A new game: no font chosen.
void ResetTextBoxCommandState();

}  // namespace engine
