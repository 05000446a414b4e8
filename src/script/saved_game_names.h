// The names of the controls a saved game carries (the masks and button pictures of its button
// groups, the pictures of its slider), held to what the running game could have given them.
// A name that merely ends inside its field may still name nothing the game knows: a group
// whose mask is such a name loads without a mask, and its buttons never answer again until the
// game is quit.
//
// The pictures of objects and of emitters' sprites are not held to the table: play makes
// objects of names the table does not give (a definition's children and an animation's cells
// take their parents' places, an object of its own outlives its owner), and a picture an
// update renamed leaves nothing broken. A load makes them again from their names and leaves
// out what cannot be made. Game thread only.
#pragma once

#include "script/saved_game_format.h"

namespace engine {

// False when a name of the game's controls is none the running scenario's file-name table
// gives (cut to its field as the commands copy it), where a field may be empty, is not empty.
bool SavedControlNamesAreTheGames(const SavedGame& game);

}  // namespace engine
