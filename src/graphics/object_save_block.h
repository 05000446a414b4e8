// The graphic objects' block of a saved game: the registered top-level objects up to a
// priority, each as a 132-byte record that names what the object was made from and keeps its
// base placement and look (the live values less what running animations added). Children,
// owned objects and tint are not kept. A load parses the block into records first, so that a
// damaged block is refused before anything on screen is touched, then makes the objects again.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/shared_helpers.h"

namespace engine {

inline constexpr size_t kObjectSaveRecordBytes = 132;
inline constexpr size_t kObjectSaveNameBytes = 32;
// The name prefix of a colour object; its colour follows in hexadecimal.
inline constexpr char kColourObjectPrefix[] = "$CLR$";

struct ObjectSaveRecord {
    uint32_t clone = 0;  // kept, not used on restore
    uint32_t id = 0;
    uint32_t blend = 0;      // used for colour objects only
    uint32_t show_bits = 0;  // as saved (see SaveObjects)
    int32_t priority = 0;
    float x = 0, y = 0;
    float centre_x = 0, centre_y = 0;
    float rotation_x = 0, rotation_y = 0, rotation_z = 0;
    float zoom_x = 0, zoom_y = 0;
    int32_t alpha = 0;
    int32_t source_x = 0, source_y = 0;
    RECT source_rect{};
    uint8_t quake_on = 0;
    float quake_amplitude_x = 0, quake_amplitude_y = 0;
    uint32_t quake_period = 0;
    char name[kObjectSaveNameBytes] = {};
};

// Writes the block of the live objects from the start of the list up to the first one above
// max_priority (deleted objects passed over; owned objects not written), or only sizes it
// when buffer is null. The size, 4 + 132 x n; 0 when graphics are down. A screen with no such
// object gives the 4-byte block of n = 0.
uint32_t SaveObjects(uint8_t* buffer, int32_t max_priority);

// Parses a block of exactly `size` bytes. False for a count that does not match the size or
// exceeds the object list, a name without its terminator, or a colour name whose colour is
// not hexadecimal.
bool ParseObjectBlock(const uint8_t* block, size_t size, std::vector<ObjectSaveRecord>* records);

// Makes the objects of parsed records again, in order. A record whose picture cannot be made
// is skipped. 0 when graphics are down, else 1.
uint32_t RestoreObjects(const std::vector<ObjectSaveRecord>& records);

// The colour of a colour object's name ("$CLR$" and hexadecimal digits; none gives 0); false
// for another name or another character.
bool ParseColourObjectName(const char* name, uint32_t* colour);

}  // namespace engine
