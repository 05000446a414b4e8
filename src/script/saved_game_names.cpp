#include "script/saved_game_names.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "graphics/image_cache.h"
#include "script/save_slots.h"
#include "script/script_data.h"

namespace engine {
namespace {

// An entry of the file-name table holds its terminator only when it is shorter than its 32
// bytes; the fields of 32 bytes keep 31 of them, so an entry that fills its 32 is kept cut.
constexpr size_t kTableNameBytes = kFileNameEntryBytes;
constexpr size_t kShortField = 32;

// The names the table gives, whole (for the wider sprite field) and as a field of 32 bytes
// keeps them.
class TableNames {
public:
    TableNames() {
        for (uint32_t n = 1; n <= FileNameCount(); ++n) {
            const char* entry = GetFileName(int32_t(n));
            const size_t length = strnlen(entry, kTableNameBytes);
            whole_.emplace(entry, length);
            cut_.emplace(entry, std::min(length, kShortField - 1));
        }
    }

    // A name read from a field of `field` bytes.
    bool Holds(const char* name, size_t field) const {
        return (field > kTableNameBytes ? whole_ : cut_).count(name) != 0;
    }

private:
    std::unordered_set<std::string> whole_, cut_;
};

bool IsThumbnailName(const char* name) {
    constexpr size_t kDigitsAt = 5;
    if (std::strlen(name) != GetThumbnailFileName(0).size()) return false;
    int32_t slot = 0;
    for (size_t i = kDigitsAt; i < kDigitsAt + 3; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        slot = slot * 10 + (name[i] - '0');
    }
    return GetThumbnailFileName(slot) == name;
}

bool IsObjectName(const TableNames& table, const char* name) {
    uint32_t colour = 0;
    return table.Holds(name, kObjectSaveNameBytes) || ParseColourObjectName(name, &colour) ||
           std::strcmp(name, kPixelsImageName) == 0 || IsThumbnailName(name);
}

// A name of a field the commands leave empty when the table has no entry for its number.
bool IsNameOrNone(const TableNames& table, const char* name, size_t field) {
    return name[0] == '\0' || table.Holds(name, field);
}

bool IsGroupOfNames(const TableNames& table, const ButtonGroupSaveBlock& group) {
    if (!IsNameOrNone(table, group.mask_name, sizeof(group.mask_name))) return false;
    return std::all_of(group.buttons.begin(), group.buttons.end(), [&](const ButtonSaveRecord& b) {
        return table.Holds(b.name, sizeof(b.name));
    });
}

bool IsSliderOfNames(const TableNames& table, const SliderSaveBlock& slider) {
    const stSB& r = slider.record;
    if (!IsNameOrNone(table, r.bar_name, sizeof(r.bar_name)) ||
        !IsNameOrNone(table, r.knob_name, sizeof(r.knob_name))) {
        return false;
    }
    return std::all_of(slider.buttons.begin(), slider.buttons.end(),
                       [&](const stSCE& b) { return IsNameOrNone(table, b.name, sizeof(b.name)); });
}

}  // namespace

bool SavedNamesAreTheGames(const SavedGame& game) {
    const TableNames table;
    for (const ObjectSaveRecord& r : game.objects) {
        if (!IsObjectName(table, r.name)) return false;
    }
    for (const ParticleEmitterEntry& e : game.particles.emitters) {
        if (!IsNameOrNone(table, e.sprite, sizeof(e.sprite))) return false;
    }
    for (const auto* group : {&game.window_buttons, &game.backlog_buttons}) {
        if (*group && !IsGroupOfNames(table, **group)) return false;
    }
    return !game.backlog_slider || IsSliderOfNames(table, *game.backlog_slider);
}

}  // namespace engine
