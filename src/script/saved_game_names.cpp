#include "script/saved_game_names.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "script/script_data.h"

namespace engine {
namespace {

// An entry of the file-name table holds its terminator only when it is shorter than its 32
// bytes; the controls' fields of 32 bytes keep 31 of them, so an entry that fills its 32 is
// kept cut.
constexpr size_t kTableNameBytes = kFileNameEntryBytes;
constexpr size_t kFieldBytes = 32;
static_assert(sizeof(ButtonGroupSaveBlock::mask_name) == kFieldBytes &&
              sizeof(ButtonSaveRecord::name) == kFieldBytes &&
              sizeof(stSB::bar_name) == kFieldBytes && sizeof(stSB::knob_name) == kFieldBytes &&
              sizeof(stSCE::name) == kFieldBytes);

// The names the table gives, as a control's field keeps them.
class TableNames {
public:
    TableNames() {
        for (uint32_t n = 1; n <= FileNameCount(); ++n) {
            const char* entry = GetFileName(int32_t(n));
            names_.emplace(entry, std::min(strnlen(entry, kTableNameBytes), kFieldBytes - 1));
        }
    }

    bool Holds(const char* name) const { return names_.count(name) != 0; }

private:
    std::unordered_set<std::string> names_;
};

// A name of a field the commands leave empty when the table has no entry for its number.
bool IsNameOrNone(const TableNames& table, const char* name) {
    return name[0] == '\0' || table.Holds(name);
}

bool IsGroupOfNames(const TableNames& table, const ButtonGroupSaveBlock& group) {
    if (!IsNameOrNone(table, group.mask_name)) return false;
    return std::all_of(group.buttons.begin(), group.buttons.end(),
                       [&](const ButtonSaveRecord& b) { return table.Holds(b.name); });
}

bool IsSliderOfNames(const TableNames& table, const SliderSaveBlock& slider) {
    const stSB& r = slider.record;
    if (!IsNameOrNone(table, r.bar_name) || !IsNameOrNone(table, r.knob_name)) return false;
    return std::all_of(slider.buttons.begin(), slider.buttons.end(),
                       [&](const stSCE& b) { return IsNameOrNone(table, b.name); });
}

}  // namespace

bool SavedControlNamesAreTheGames(const SavedGame& game) {
    const TableNames table;
    for (const auto* group : {&game.window_buttons, &game.backlog_buttons}) {
        if (*group && !IsGroupOfNames(table, **group)) return false;
    }
    return !game.backlog_slider || IsSliderOfNames(table, *game.backlog_slider);
}

}  // namespace engine
