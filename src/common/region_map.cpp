/*
 * Keeps one byte per screen pixel that holds the number of the region record covering it, so a hit
 * test by point is a single lookup. AddRegion appends a record and paints only it, on top of what
 * is there; RedrawRegions clears an area and repaints every record in record order, so later
 * records cover earlier ones either way. RemoveRegions closes the gap in the records and redraws
 * the bounding box of every region whose number changed. Every call works on the one map
 * InitRegionMap makes, and does nothing or returns 0 before that or after FreeRegionMap.
 */
#include "common/region_map.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {
namespace {

// One record: the id that RemoveRegions looks for, the rectangle in screen coordinates, and an
// optional mask in which bytes equal to key leave the map byte as it is.
struct Region {
    uint32_t id = 0;
    RECT rect{};
    // An empty mask paints the whole rectangle.
    std::vector<uint8_t> mask;  // a copy, so that a redraw keeps the region's shape
    uint8_t key = 0;
};

// pixels holds kRegionMapWidth * kRegionMapHeight bytes, row by row; regions[0..count) are the
// live records, and a record's index is the byte painted for it.
struct RegionMap {
    std::vector<uint8_t> pixels;
    Region regions[kMaxRegions];
    int count = 0;
};

// Null until InitRegionMap; each public function tests it first.
std::unique_ptr<RegionMap> g_pRegionMap;

// Every paint and clear is clipped to this, which keeps every index inside pixels.
const RECT kScreen{0, 0, kRegionMapWidth, kRegionMapHeight};

// Marks the part of region n that lies inside area.
void PaintRegion(RegionMap& map, int n, const RECT& area) {
    // The part painted is the overlap of the rectangle, area and the screen. For example,
    // rectangle {700, 500, 900, 700} with the whole screen as area paints {700, 500, 800, 600}.
    const Region& region = map.regions[n];
    RECT part;
    if (!GetRectIntersection(region.rect, area, &part) ||
        !GetRectIntersection(part, kScreen, &part)) {
        return;
    }
    // The full rectangle's width, not the clipped part's, because mask rows have r's width;
    // int64_t keeps right - left from overflowing.
    int64_t width = int64_t(region.rect.right) - region.rect.left;
    for (int32_t y = part.top; y < part.bottom; ++y) {
        for (int32_t x = part.left; x < part.right; ++x) {
            if (!region.mask.empty()) {
                // For example, with rect left 10, top 20 and width 50, pixel (12, 21) reads mask[1
                // * 50 + 2] = mask[52].
                size_t at = size_t((y - region.rect.top) * width + (x - region.rect.left));
                if (region.mask[at] == region.key) continue;
            }
            // kMaxRegions is 256, so every record number 0 to 255 fits the byte.
            map.pixels[size_t(y) * kRegionMapWidth + size_t(x)] = uint8_t(n);
        }
    }
}

}  // namespace

void InitRegionMap() {
    // Zero-filled; calling it again replaces the map and drops every record.
    g_pRegionMap = std::make_unique<RegionMap>();
    g_pRegionMap->pixels.assign(size_t(kRegionMapWidth) * kRegionMapHeight, 0);
}

void FreeRegionMap() {
    g_pRegionMap.reset();
}

int AddRegion(uint32_t id, const RECT* r, const uint8_t* mask, uint8_t key) {
    // A full map, a missing map or a null rectangle adds nothing.
    if (!g_pRegionMap || r == nullptr || g_pRegionMap->count >= kMaxRegions) return 0;
    RegionMap& map = *g_pRegionMap;
    Region& region = map.regions[map.count];
    region.id = id;
    region.rect = *r;
    region.key = key;
    // An empty or inverted rectangle keeps no mask even when one is given.
    region.mask.clear();
    if (mask != nullptr && r->right > r->left && r->bottom > r->top) {
        // width * height of r, so the caller's mask must hold at least that many bytes.
        size_t size = size_t(int64_t(r->right) - r->left) * size_t(int64_t(r->bottom) - r->top);
        region.mask.assign(mask, mask + size);
    }
    // Painting the new record last gives the same picture as a full redraw, which also paints in
    // record order.
    PaintRegion(map, map.count, *r);
    map.count += 1;
    return 1;
}

void RedrawRegions(const RECT* r) {
    if (!g_pRegionMap || r == nullptr) return;
    RegionMap& map = *g_pRegionMap;
    RECT area;
    // An area wholly off the screen changes nothing.
    if (!GetRectIntersection(*r, kScreen, &area)) return;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        std::memset(&map.pixels[size_t(y) * kRegionMapWidth + size_t(area.left)], 0,
                    size_t(area.right - area.left));
    }
    for (int n = 0; n < map.count; ++n) PaintRegion(map, n, area);
}

void RemoveRegions(const uint32_t* ids) {
    if (!g_pRegionMap || ids == nullptr) return;
    RegionMap& map = *g_pRegionMap;
    bool removed = false;
    RECT changed{};
    // The first rectangle replaces changed outright; a union with the zero-filled start would pull
    // the box out to (0, 0).
    auto add_changed = [&](const RECT& rect) {
        if (!removed) {
            changed = rect;
            removed = true;
        } else {
            GetRectUnion(changed, rect, &changed);
        }
    };
    // The list ends at 0, so a region with id 0 cannot be removed here.
    for (; *ids != 0; ++ids) {
        int found = -1;
        for (int n = 0; n < map.count; ++n) {
            if (map.regions[n].id == *ids) {
                found = n;
                break;
            }
        }
        if (found < 0) continue;
        // Every later region moves down one record, so its pixels change number too.
        for (int n = found; n < map.count; ++n) add_changed(map.regions[n].rect);
        // Moving keeps each later mask without copying its bytes.
        for (int n = found; n + 1 < map.count; ++n) map.regions[n] = std::move(map.regions[n + 1]);
        map.count -= 1;
        // The freed last record goes back to its default, empty mask included.
        map.regions[map.count] = Region();
    }
    // One redraw of the bounding box of all changed rectangles; it repaints every record inside
    // that box, not only the moved ones.
    if (removed) RedrawRegions(&changed);
}

uint8_t GetRegionAt(uint32_t point) {
    // For example, point 0x00C80064 is x 100, y 200.
    uint32_t x = point & 0xFFFF;
    uint32_t y = point >> 16;
    if (!g_pRegionMap || x >= uint32_t(kRegionMapWidth) || y >= uint32_t(kRegionMapHeight)) {
        return 0;
    }
    return g_pRegionMap->pixels[size_t(y) * kRegionMapWidth + x];
}

}  // namespace engine
