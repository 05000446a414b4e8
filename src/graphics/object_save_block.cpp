/*
 * Turns the top-level graphic objects into a counted block of fixed-size records for a saved game,
 * and turns such a block back into objects. SaveObjects builds each record with RecordOf, which
 * strips the animation change fields, and lays it out with WriteRecord. ParseObjectBlock checks a
 * whole block and decodes it with ReadRecord before anything is created. RestoreObjects then makes
 * each object again and replays its record through the property setters in ApplyRecord. Names that
 * begin with the colour prefix stand for colour fills and must carry a valid hex colour.
 */
#include "graphics/object_save_block.h"

#include <cstring>

#include "common/byte_fields.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"

namespace engine {
namespace {

// Where each field of a record starts; the record is exactly these fields.
constexpr size_t kAtQuakeOn = 84;
// The quake flag is one byte; the 88 - 84 - 1 = 3 bytes up to the amplitude are padding, written
// as zeros and skipped on read.
constexpr size_t kAtQuakeAmplitude = 88;
constexpr size_t kAtName = 100;
// The name is the last field and must end the record exactly, so changing any offset or the name
// size without the other fails to compile.
static_assert(kAtName + kObjectSaveNameBytes == kObjectSaveRecordBytes);

// The show bits a record keeps: an object kept shown by the script comes back shown; any other
// keeps only its priority switch and comes back hidden.
uint32_t SavedShowBits(uint32_t show_bits) {
    return (show_bits & kShowKept) ? (show_bits | kShowObject) : (show_bits & kShowPriority);
}

ObjectSaveRecord RecordOf(const GraphicObject* object) {
    const GraphicObjectState& s = object->live;
    ObjectSaveRecord r;
    r.clone = object->clone;
    r.id = object->id;
    r.blend = object->blend;
    r.show_bits = SavedShowBits(s.show_bits);
    r.priority = object->priority;
    // Base values: what the animations added (the change fields) is left out.
    r.x = s.x - s.x_change;
    r.y = s.y - s.y_change;
    // The centre and the quake values have no change field and are saved as they stand.
    r.centre_x = s.centre_x;
    r.centre_y = s.centre_y;
    r.rotation_x = s.rotation_x - s.rotation_x_change;
    r.rotation_y = s.rotation_y - s.rotation_y_change;
    r.rotation_z = s.rotation_z - s.rotation_z_change;
    r.zoom_x = s.zoom_x - s.zoom_x_change;
    r.zoom_y = s.zoom_y - s.zoom_y_change;
    r.alpha = s.alpha - s.alpha_change;
    r.source_x = s.source_x - s.source_x_change;
    r.source_y = s.source_y - s.source_y_change;
    r.source_rect = {s.source_rect.left - s.source_rect_change.left,
                     s.source_rect.top - s.source_rect_change.top,
                     s.source_rect.right - s.source_rect_change.right,
                     s.source_rect.bottom - s.source_rect_change.bottom};
    r.quake_on = s.quake_on;
    r.quake_amplitude_x = s.quake_amplitude_x;
    r.quake_amplitude_y = s.quake_amplitude_y;
    r.quake_period = s.quake_period;
    std::memcpy(r.name, object->name, sizeof(r.name));
    // The name is cut to fit and always ends with a terminator, even when the object's name filled
    // the whole buffer.
    r.name[sizeof(r.name) - 1] = 0;
    return r;
}

void WriteRecord(ByteWriter& w, const ObjectSaveRecord& r) {
    w.U32(r.clone);
    w.U32(r.id);
    w.U32(r.blend);
    w.U32(r.show_bits);
    w.I32(r.priority);
    // The order of these writes is the record layout; ReadRecord has to read the fields in exactly
    // the same order.
    for (float f : {r.x, r.y, r.centre_x, r.centre_y, r.rotation_x, r.rotation_y, r.rotation_z,
                    r.zoom_x, r.zoom_y}) {
        w.F32(f);
    }
    w.I32(r.alpha);
    w.I32(r.source_x);
    w.I32(r.source_y);
    for (int32_t v :
         {r.source_rect.left, r.source_rect.top, r.source_rect.right, r.source_rect.bottom}) {
        w.I32(v);
    }
    w.U8(r.quake_on);
    w.Zeros(kAtQuakeAmplitude - kAtQuakeOn - 1);
    w.F32(r.quake_amplitude_x);
    w.F32(r.quake_amplitude_y);
    w.U32(r.quake_period);
    w.Name(r.name, kObjectSaveNameBytes);
}

ObjectSaveRecord ReadRecord(ByteReader& in) {
    ObjectSaveRecord r;
    r.clone = in.U32();
    r.id = in.U32();
    r.blend = in.U32();
    r.show_bits = in.U32();
    r.priority = in.I32();
    for (float* f : {&r.x, &r.y, &r.centre_x, &r.centre_y, &r.rotation_x, &r.rotation_y,
                     &r.rotation_z, &r.zoom_x, &r.zoom_y}) {
        *f = in.F32();
    }
    r.alpha = in.I32();
    r.source_x = in.I32();
    r.source_y = in.I32();
    for (int32_t* v :
         {&r.source_rect.left, &r.source_rect.top, &r.source_rect.right, &r.source_rect.bottom}) {
        *v = in.I32();
    }
    r.quake_on = in.U8();
    in.Skip(kAtQuakeAmplitude - kAtQuakeOn - 1);
    r.quake_amplitude_x = in.F32();
    r.quake_amplitude_y = in.F32();
    r.quake_period = in.U32();
    in.Name(r.name, kObjectSaveNameBytes);
    return r;
}

// Subtracting one from sizeof leaves out the prefix's terminator, so only the prefix characters
// are compared.
bool IsColourObjectName(const char* name) {
    return std::strncmp(name, kColourObjectPrefix, sizeof(kColourObjectPrefix) - 1) == 0;
}

// Puts the record's base values on a freshly made object; children follow as each setter
// makes them.
void ApplyRecord(GraphicObject* object, const ObjectSaveRecord& r) {
    object->live.show_bits = r.show_bits;
    // The centre goes in before the moves. Each later call adds the gap between the record and the
    // current value without accumulating, which leaves the change fields alone: an object at x 10
    // with a record x of 40 is moved by 30.
    SetObjectCentre(object, r.centre_x, r.centre_y);
    const GraphicObjectState& s = object->live;
    MoveObjectBy(object, r.x - s.x, r.y - s.y, 0);
    AddObjectRotationXYZ(object, r.rotation_x - s.rotation_x, r.rotation_y - s.rotation_y,
                         r.rotation_z - s.rotation_z, 0);
    AddObjectZoomXY(object, r.zoom_x - s.zoom_x, r.zoom_y - s.zoom_y, 0);
    SetObjectSourceRect(object, &r.source_rect, 0);
    AddObjectAlpha(object, r.alpha - s.alpha, 0);
    // Refused when it would leave the picture.
    SetObjectSourceOffset(object, r.source_x, r.source_y, 0);
    // A quake that was on is started through AddObjectQuake with the saved amplitudes and period.
    // For a quake that was off, the values are only stored, so they come back without switching it
    // on.
    if (r.quake_on) {
        AddObjectQuake(object, r.quake_amplitude_x, r.quake_amplitude_y, r.quake_period);
    } else {
        object->live.quake_amplitude_x = r.quake_amplitude_x;
        object->live.quake_amplitude_y = r.quake_amplitude_y;
        object->live.quake_period = r.quake_period;
    }
}

}  // namespace

uint32_t SaveObjects(uint8_t* buffer, int32_t max_priority) {
    if (!g_bGraphicsUp) return 0;
    ByteWriter out(buffer);
    uint32_t count = 0;
    uint32_t end = 0;
    // The scan ends at the first live object whose priority is above max_priority. Deleted objects
    // are passed over whatever their priority, and only objects with no owner are counted and
    // written.
    for (; end < g_nObjects; ++end) {
        const GraphicObject* object = g_apObjects[end];
        if (object->live.flags & kStateDeleted) continue;
        if (object->priority > max_priority) break;
        if (object->owner == nullptr) ++count;
    }
    out.U32(count);
    for (uint32_t i = 0; i < end; ++i) {
        const GraphicObject* object = g_apObjects[i];
        if ((object->live.flags & kStateDeleted) || object->owner != nullptr) continue;
        // Without a buffer each record is emitted as zeros, so the result still counts the count
        // field plus kObjectSaveRecordBytes for each counted object.
        if (buffer) {
            WriteRecord(out, RecordOf(object));
        } else {
            out.Zeros(kObjectSaveRecordBytes);
        }
    }
    return static_cast<uint32_t>(out.Written());
}

bool ParseColourObjectName(const char* name, uint32_t* colour) {
    if (!IsColourObjectName(name)) return false;
    uint32_t value = 0;
    // The characters after the prefix are read as hex, most significant first, so "ff" gives 0xff.
    // Past eight digits, the earliest digits are shifted out. An empty suffix yields 0. Any other
    // character returns false and leaves *colour unset.
    for (const char* p = name + sizeof(kColourObjectPrefix) - 1; *p; ++p) {
        uint32_t digit;
        if (*p >= '0' && *p <= '9') {
            digit = uint32_t(*p - '0');
        } else if (*p >= 'a' && *p <= 'f') {
            digit = uint32_t(*p - 'a' + 10);
        } else if (*p >= 'A' && *p <= 'F') {
            digit = uint32_t(*p - 'A' + 10);
        } else {
            return false;
        }
        value = value << 4 | digit;
    }
    *colour = value;
    return true;
}

bool ParseObjectBlock(const uint8_t* block, size_t size, std::vector<ObjectSaveRecord>* records) {
    ByteReader in(block, size);
    const uint32_t count = in.U32();
    // The count must be within kMaxObjects and be followed by exactly that many records: with a
    // count of 2, the rest must be 2 * kObjectSaveRecordBytes, no more and no less.
    if (!in.Ok() || count > kMaxObjects ||
        in.Remaining() != size_t(count) * kObjectSaveRecordBytes) {
        return false;
    }
    std::vector<ObjectSaveRecord> parsed(count);
    for (ObjectSaveRecord& r : parsed) {
        r = ReadRecord(in);
        uint32_t colour;
        // One colour-prefixed name without a valid hex colour rejects the whole block. *records is
        // replaced only once every record has been read.
        if (IsColourObjectName(r.name) && !ParseColourObjectName(r.name, &colour)) return false;
    }
    if (!in.AtEnd()) return false;
    *records = std::move(parsed);
    return true;
}

uint32_t RestoreObjects(const std::vector<ObjectSaveRecord>& records) {
    if (!g_bGraphicsUp) return 0;
    for (const ObjectSaveRecord& r : records) {
        uint32_t colour = 0;
        if (ParseColourObjectName(r.name, &colour)) {
            // A colour fill keeps its colour, priority and id; the rest of it starts anew.
            AddColorObject(r.blend, colour, r.priority, r.id);
            continue;
        }
        // A normal object is made by name at its saved priority and id. If it cannot be made or
        // found, its record is passed over and the restore goes on.
        const uint32_t id = AddObject(r.name, 0, r.priority, r.id);
        if (GraphicObject* object = id != 0 ? FindGraphicObject(id) : nullptr) {
            ApplyRecord(object, r);
        }
    }
    // Returns 1 whenever graphics are up, even when some objects could not be made.
    return 1;
}

}  // namespace engine
