// The loose-file index: the files under the loose folders graph, se, voice and bgm, at any
// depth, found by their bare file name. One namespace for all folders; the first file met
// keeps a name (folders in the order they are registered, each walked depth first in sorted
// order). Built at start-up; looked up under the file lock by the game and sound threads.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace engine {

using LooseFileMap = std::map<std::string, std::string>;  // folded name -> full path

extern std::set<std::string>* g_pLooseFolderSet;
extern LooseFileMap* g_pLooseFileMap;

void CreateLooseFileIndex();
void DestroyLooseFileIndex();

// 1 when the folder was scanned now or had been registered before; 0 for a null name, no
// index, or a failure during the scan (what was entered so far stays).
uint8_t RegisterLooseFolder(const char* folder_name);

// Adds every file under folder (a path ending with a backslash) to map; an existing entry is
// never replaced. 1.
uint8_t ScanLooseFolder(const std::string& folder, LooseFileMap* map);

// 1 and the full path in out (260 bytes) when the index holds the last name part of name.
uint8_t FindLooseFile(const char* name, char* out);

// out = in, case-folded the way every name comparison folds it. 1.
int MakeUpperKey(const char* in, std::string* out);

}  // namespace engine
