/*
 * Builds the saved-game image for a resume id and frees it again, for the game thread, through the
 * save-image part's functions.
 */
#include "script/engine_services.h"
#include "script/save_image.h"

namespace engine {

// --- Saved games.

void EngineServices::BuildSaveImage(uint32_t resume_id) {
    ::engine::BuildSaveImage(resume_id);
}

void EngineServices::FreeSaveImage() {
    ::engine::FreeSaveImage();
}

}  // namespace engine
