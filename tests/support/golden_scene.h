// The small scene both renderers' golden frames show: a full-screen gradient background, a
// 64 x 64 disc sprite at half alpha, the disc zoomed to 150 %, the disc tinted (255, 128, 0),
// a half-transparent orange colour fill multiplied over everything below priority 8, and the
// disc clipped at the bottom right corner. Graphics must be up; the images are written to the
// folder's graph folder first.
#pragma once

#include "support/image_store_folder.h"

namespace testsupport {

void WriteGoldenSceneImages(const ImageStoreFolder& folder);
void AddGoldenSceneObjects();

}  // namespace testsupport
