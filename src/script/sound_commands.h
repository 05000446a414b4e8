// The script's record of what plays, kept so that a saved game can start it again: the
// current music and the looping effects started at level 0.
#pragma once

#include <cstdint>

namespace engine {

// Bits 0-27: the file number of the music last started; bit 30: paused by the script; bit 31:
// it loops. 0 = no music.
extern uint32_t g_dwCurrentBgm;
constexpr uint32_t kCurrentBgmPaused = 0x40000000u;
constexpr uint32_t kCurrentBgmLoops = 0x80000000u;
constexpr uint32_t kCurrentBgmFileMask = 0x0FFFFFFFu;

// The looping effects started at level 0: file number (0 = free) and the id the load gave
// (-1 = free).
constexpr int kLoopSeRecords = 9;
extern int32_t g_aiLoopSeFile[kLoopSeRecords];
extern int32_t g_aiLoopSeChannel[kLoopSeRecords];

// No music, no looping effects.
void ResetSoundCommandState();

}  // namespace engine
