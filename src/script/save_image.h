// The save point and the saved games.
//
// A saved game is the state of the game at its last save point, not at the moment of saving:
// every message and every save-point command records the whole state into the save image,
// tagged with the id at which the scenario resumes. A save writes that image to a slot's file
// unchanged; a load reads a file back, rebuilds the state and the load command continues the
// scenario at the command with the resume id, which runs again. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

// The resume id of the last save point (or of the game loaded last); 0 at start.
extern uint32_t g_dwResumeId;

// Empties the image (no save point yet) and frees it.
void ResetSaveImage();
void FreeSaveImage();
// A new game: no save point, thumbnails of the default size, no effect or backlog records.
void ResetSavedGameState();

// Records the save point: the image is rebuilt whole. 0 (the previous save point stays what a
// save writes) when memory runs short or a block cannot be written (graphics down).
uint32_t BuildSaveImage(uint32_t resume_id);
// The image of the last save point; empty before the first.
std::span<const uint8_t> SaveImageBytes();

// Writes the image of the last save point to the slot's file, through a temporary file renamed
// over the old one, then the slot's thumbnail of the picture now shown (numbered slots only).
// 1 when the file was written; 0, with the slot's file and thumbnail untouched, when it could
// not be (the player is told once per run, NoteUnwrittenPlayerFile) or when no save point has
// been recorded yet.
uint32_t SaveGame(int32_t slot);

enum class LoadResult {
    kRefused,  // nothing was changed: the file is missing, unreadable, damaged or foreign
    kLoaded,   // the whole state was rebuilt
    kBroken,   // the old state was torn down and the new one could not be rebuilt
};
// Reads the slot's file and checks all of it against the running scenario before the current
// state is torn down; then rebuilds the state from it. What the load command does afterwards
// (level, effects, window, sound, history, resume position) is the command's.
LoadResult LoadGame(int32_t slot);

}  // namespace engine
