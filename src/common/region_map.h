// A map of the 800 x 600 screen that tells which region (a rectangle, optionally shaped by a
// mask) covers each pixel, for hit tests by point. Up to 256 regions, numbered by their record.
#pragma once

#include <cstdint>

#include "common/shared_helpers.h"

namespace engine {

constexpr int32_t kRegionMapWidth = 800;
constexpr int32_t kRegionMapHeight = 600;
constexpr int kMaxRegions = 256;

void InitRegionMap();
void FreeRegionMap();

// Adds region number n (the current count) with its id and rectangle; every map byte inside r
// becomes n, or with a mask (one byte per pixel of r, rows of r's width) only where the mask
// byte differs from key. 0 when 256 regions exist or the map is not made.
int AddRegion(uint32_t id, const RECT* r, const uint8_t* mask, uint8_t key);

// Clears the map inside r, then marks the overlap of each region with r, in record order.
void RedrawRegions(const RECT* r);

// Removes the first region of each id in the list (ended by 0) and redraws what changed.
void RemoveRegions(const uint32_t* ids);

// The region number at the point (x in the low 16 bits, y in the high 16 bits); 0 where no
// region is marked and outside the map.
uint8_t GetRegionAt(uint32_t point);

}  // namespace engine
