/*
 * The engine's fixed name for the program folder: the virtual drive root.
 */
#include "gamefiles/program_folder.h"

namespace engine {

char g_szProgramFolder[kPathSize] = "G:\\";

}  // namespace engine
