// The graphic definitions store. At each start of the image store graphic.def (when there is
// one) is compiled into graphic.bin in the program folder, which is then loaded into one table
// of GraphicDef records looked up by name. graphic.bin is digested at the next start, so the
// same graphic.def always compiles to the same bytes, and the file is replaced atomically.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gamefiles/def_records.h"

namespace engine {

// graphic.bin: the 12 magic bytes (no terminator), the record count, then the records.
constexpr char kGraphicBinMagic[12] = {'M', 'V', 'G', 'r', 'a', 'p', 'h', 'i', 'c', 'D', 'e', 'f'};
constexpr size_t kGraphicBinHeaderBytes = 16;
constexpr uint32_t kGraphicDefGrowth = 1024;

extern GraphicDef* g_pGraphicDefs;
extern uint32_t g_nGraphicDefs;
extern uint32_t g_nGraphicDefCapacity;  // 0 or a multiple of 1024
// The last definition read from a graph\<name>.def file.
extern GraphicDef g_SpareGraphicDef;

// Compiles graphic.def into graphic.bin and loads graphic.bin (the definition part of the
// image store's start).
void LoadGraphicDefinitions();

bool AddGraphicDef(const char* section_name, const char* body);
bool GrowGraphicDefs();
// 1 when graphic.bin was written, else 0.
int WriteGraphicBin();
// Loads the records a graphic.bin holds; a file shorter than its count gives the whole records
// it holds. 0 when the table cannot be allocated (it is then empty).
int LoadGraphicBin(const uint8_t* data, size_t size);
// The record whose name equals name without regard to case, else the record of the file
// graph\<name>.def (valid until the next such lookup), else null.
const GraphicDef* FindGraphicDef(const char* name);

// Count and capacity 0 and no table, without freeing one; the spare record zeroed.
void ClearGraphicDefs();
// Frees the table, then as ClearGraphicDefs.
void FreeGraphicDefs();

}  // namespace engine
