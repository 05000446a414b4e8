// The names a saved game carries (the pictures of its objects, the masks and buttons of its
// controls, the sprites of its emitters), held to what the running game could have given them.
// A name that merely ends inside its field may still name nothing the game knows: a group
// whose mask is such a name loads without a mask, and its buttons never answer again until the
// game is quit. Game thread only.
#pragma once

#include "script/saved_game_format.h"

namespace engine {

// False when a name of the game is none the running scenario's file-name table gives (cut to
// its field as the commands copy it), and is not one of the few names the engine gives itself:
// none where a field may be empty, a colour fill's, a captured screen's or a save slot's
// thumbnail's for an object.
bool SavedNamesAreTheGames(const SavedGame& game);

}  // namespace engine
