// The program folder as the engine names it. Every data path is this folder followed by a
// relative name. The host folder behind it is set up by the file services (the virtual drive
// G:\ is the folder of the executable), so the engine's own name for it does not change.
#pragma once

#include <cstddef>

namespace engine {

constexpr size_t kPathSize = 260;

// Drive and directory of the executable, ending with a backslash.
extern char g_szProgramFolder[kPathSize];

}  // namespace engine
