// Group 0x0103: saved games. The scenario builds its own save and load screens with these:
// record a save point, write the last save point to a slot, load a slot and resume there,
// ask which slots exist and which is the newest, and show a slot's thumbnail, comment, story
// date and time, file date and time and last message in text boxes.
#include <string>

#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/soft_renderer.h"
#include "script/call_stack.h"
#include "script/effect_commands.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/message_window.h"
#include "script/save_image.h"
#include "script/save_slots.h"
#include "script/save_text_formats.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/sound_commands.h"
#include "script/system_data.h"
#include "script/variables.h"
#include "text/text_box.h"
#include "text/text_markup.h"

namespace engine {
namespace {

constexpr int32_t kThumbnailLayer = 21;
constexpr int32_t kWindowFirstPriority = 11;
constexpr int32_t kWindowLastPriority = 14;
constexpr int32_t kSlotPanCentre = 3;

// ---- the resume sequence ----------------------------------------------------------------

// The window comes back as its pictures were saved: shown when the first of them is shown,
// else hidden remembering its boxes.
void RestoreMessageWindow() {
    const GraphicObject* first =
        FindObjectInPriorityRange(kWindowFirstPriority, kWindowLastPriority, nullptr);
    const uint32_t shown = kShowObject | kShowPriority;
    if (first != nullptr && (first->live.show_bits & shown) == shown) {
        ShowMessageWindow(1, 0);
    } else {
        ShowMessageWindow(0, 1);
    }
}

// The music and the looping effects of the loaded game play again, each effect under the id
// it had.
void RestoreSound() {
    GameServices& sound = Services();
    if (g_dwCurrentBgm != 0) {
        sound.LoadBGM(GetFileName(int32_t(g_dwCurrentBgm & kCurrentBgmFileMask)),
                      (g_dwCurrentBgm & kCurrentBgmLoops) != 0);
        sound.StartBGM();
        if (g_dwCurrentBgm & kCurrentBgmPaused) sound.PauseBGM(0, 0);
    } else {
        sound.StopBGM();
    }
    // The loaded game's ducking applies to its voices.
    sound.SetBGMDuckRatio();
    sound.StopSE(-1, 0);
    for (int i = 0; i < kLoopSeRecords; ++i) {
        if (g_aiLoopSeFile[i] == 0) continue;
        sound.PlaySE(
            sound.LoadSE(GetFileName(g_aiLoopSeFile[i]), g_aiLoopSeChannel[i], kSlotPanCentre),
            true);
    }
}

// After a load: level 0, the effects, the window (unless the caller leaves it as loaded), the
// skip and auto indicators, the sound and an empty history; the position of the command that
// recorded the save point.
const uint32_t* Resume(CommandCursor& c, bool window) {
    g_iLevel = 0;
    c.EffectMode() = RestoreWeather(-1, 0);
    if (window) RestoreMessageWindow();
    // The indicators came back as they were shown at the save; the modes are the running
    // game's.
    ForgetShownIndicators();
    RestoreSound();
    Services().ClearHistory();
    Services().SetInBacklog(false);
    return FindResumePoint(g_dwResumeId);
}

// A file that was refused changed nothing: the script goes on after the command. A game torn
// down and not rebuilt cannot go on.
const uint32_t* AfterFailedLoad(CommandCursor& c, LoadResult result) {
    return result == LoadResult::kRefused ? c.Next() : nullptr;
}

// ---- saving and loading -----------------------------------------------------------------

const uint32_t* Save(CommandCursor& c) {
    const int32_t slot = c.Value();
    if (!c.Ok()) return c.Reject();
    SaveGame(slot);
    return c.Next();
}

const uint32_t* Load(CommandCursor& c) {
    const int32_t slot = c.Value();
    if (!c.Ok()) return c.Reject();
    const LoadResult result = LoadGame(slot);
    if (result != LoadResult::kLoaded) return AfterFailedLoad(c, result);
    return Resume(c, true);
}

const uint32_t* LoadAndCall(CommandCursor& c) {
    const int32_t slot = c.Value();
    const uint32_t routine = c.Raw();
    if (!c.Ok()) return c.Reject();
    const LoadResult result = LoadGame(slot);
    if (result != LoadResult::kLoaded) return AfterFailedLoad(c, result);
    const uint32_t* resume = Resume(c, false);
    if (resume == nullptr || routine == 0) return resume;
    // The routine returns to the save point; without room for its frame the game goes on
    // at the save point at once.
    if (!PushCallStack(ScriptOffsetOf(resume), 0, 0)) return resume;
    return ScriptAt(routine);
}

const uint32_t* SavePoint(CommandCursor& c) {
    const int32_t id = c.Value();
    if (!c.Ok()) return c.Reject();
    Services().BuildSaveImage(uint32_t(id));
    return c.Next();
}

const uint32_t* WriteSystemData(CommandCursor& c) {
    SaveSystemData();
    return c.Next();
}

// ---- slot queries -----------------------------------------------------------------------

const uint32_t* Exists(CommandCursor& c) {
    const int32_t slot = c.Value();
    if (!c.Ok()) return c.Reject();
    g_iResult = int32_t(SaveFileExists(slot));
    return c.Next();
}

const uint32_t* Newest(CommandCursor& c) {
    g_iResult = FindNewestSave();
    return c.Next();
}

const uint32_t* NewestInRange(CommandCursor& c) {
    const int32_t lo = c.Value();
    const int32_t hi = c.Value();
    if (!c.Ok()) return c.Reject();
    g_iResult = FindNewestSaveInRange(lo, hi);
    return c.Next();
}

const uint32_t* ThumbnailSize(CommandCursor& c) {
    const int32_t width = c.Value();
    const int32_t height = c.Value();
    if (!c.Ok()) return c.Reject();
    g_iThumbWidth = width;
    g_iThumbHeight = height;
    return c.Next();
}

const uint32_t* LoadGameVars(CommandCursor& c) {
    const int32_t slot = c.Value();
    if (!c.Ok()) return c.Reject();
    ReadSaveField(slot, nullptr, kSaveFieldGameVars);
    return c.Next();
}

const uint32_t* Thumbnail(CommandCursor& c) {
    const int32_t id = c.Value();
    const int32_t slot = c.Value();
    const int32_t x = c.Value();
    const int32_t y = c.Value();
    if (!c.Ok()) return c.Reject();
    const std::string name = GetThumbnailFileName(slot);
    const int32_t priority = kLevelPriorityBand * int32_t(g_iLevel) + kThumbnailLayer;
    const uint32_t made = name.empty() ? 0 : AddObject(name.c_str(), -1, priority, uint32_t(id));
    g_iResult = int32_t(made);
    if (made != 0) SetObjectPosition(FindGraphicObject(made), float(x), float(y), 0);
    return c.Next();
}

// The story calendar's word of a slot; the result stays as it was when the slot cannot be
// read.
template <int kWord>
const uint32_t* StoryCalendarWord(CommandCursor& c) {
    const int32_t slot = c.Value();
    if (!c.Ok()) return c.Reject();
    int32_t calendar[8];
    if (ReadSaveField(slot, calendar, kSaveFieldCalendar)) g_iResult = calendar[kWord];
    return c.Next();
}

// A part of the slot file's local write time; 0 when the file cannot be timed.
template <uint16_t platform::LocalDateTime::*kPart>
const uint32_t* FileTimePart(CommandCursor& c) {
    const int32_t slot = c.Value();
    if (!c.Ok()) return c.Reject();
    platform::LocalDateTime time;
    g_iResult = GetSaveFileTime(slot, &time) ? int32_t(time.*kPart) : 0;
    return c.Next();
}

// ---- text of a slot ---------------------------------------------------------------------

// The operands of the text commands: slot, box, x, y and (for most) a form. The box found, its
// cursor placed; null when no box has the id.
struct SlotText {
    int32_t slot = 0;
    TextBox* box = nullptr;
    int32_t format = 0;
};

bool ReadSlotText(CommandCursor& c, bool with_format, SlotText* out) {
    out->slot = c.Value();
    const int32_t box = c.Value();
    const int32_t x = c.Value();
    const int32_t y = c.Value();
    if (with_format) out->format = c.Value();
    if (!c.Ok()) return false;
    out->box = FindTextBox(uint32_t(box));
    if (out->box == nullptr) return false;
    SetTextCursor(out->box, uint16_t(x), uint16_t(y));
    return true;
}

const uint32_t* Comment(CommandCursor& c) {
    SlotText t;
    if (!ReadSlotText(c, false, &t)) return c.Reject();
    char comment[256];
    if (ReadSaveField(t.slot, comment, kSaveFieldComment)) {
        comment[sizeof(comment) - 1] = 0;
        PutTextMarkup(t.box, comment);
    }
    return c.Next();
}

// The slot's story calendar through one of the forms.
template <std::vector<TextPiece> (*kForm)(const int32_t (&)[8], int32_t)>
const uint32_t* StoryText(CommandCursor& c) {
    SlotText t;
    if (!ReadSlotText(c, true, &t)) return c.Reject();
    int32_t calendar[8];
    if (ReadSaveField(t.slot, calendar, kSaveFieldCalendar)) {
        PutPieces(t.box, kForm(calendar, t.format));
    }
    return c.Next();
}

std::vector<TextPiece> StoryDate(const int32_t (&calendar)[8], int32_t format) {
    return StoryDatePieces(calendar, format);
}
std::vector<TextPiece> StoryWeekday(const int32_t (&calendar)[8], int32_t format) {
    return WeekdayPieces(calendar[3], format);
}
std::vector<TextPiece> StoryTime(const int32_t (&calendar)[8], int32_t format) {
    return TimePieces(uint32_t(calendar[4]), calendar[5], calendar[6], calendar[6], format, true);
}

const uint32_t* FileDate(CommandCursor& c) {
    SlotText t;
    if (!ReadSlotText(c, true, &t)) return c.Reject();
    platform::LocalDateTime time;
    if (GetSaveFileTime(t.slot, &time)) PutPieces(t.box, FileDatePieces(time, t.format));
    return c.Next();
}

const uint32_t* FileTime(CommandCursor& c) {
    SlotText t;
    if (!ReadSlotText(c, true, &t)) return c.Reject();
    platform::LocalDateTime time;
    if (GetSaveFileTime(t.slot, &time)) {
        PutPieces(t.box, TimePieces(time.hour, time.minute, time.second, 0, t.format, false));
    }
    return c.Next();
}

// The name and the text of the message at which the slot resumes; a save point gives nothing.
const uint32_t* LastMessage(CommandCursor& c) {
    const int32_t slot = c.Value();
    const int32_t name_box = c.Value();
    const int32_t nx = c.Value();
    const int32_t ny = c.Value();
    const int32_t message_box = c.Value();
    const int32_t mx = c.Value();
    const int32_t my = c.Value();
    if (!c.Ok()) return c.Reject();
    uint32_t resume_id = 0;
    if (!ReadSaveField(slot, &resume_id, kSaveFieldResumeId)) return c.Next();
    const uint32_t* p = FindResumePoint(resume_id);
    if (p == nullptr || *p != kMessageWord) return c.Next();
    const uint32_t name = p[2], message = p[3];
    auto put = [](uint32_t offset, int32_t id, int32_t x, int32_t y) {
        TextBox* box = FindTextBox(uint32_t(id));
        const char* text = GetTextData(offset);
        if (offset == 0 || box == nullptr) return;
        SetTextCursor(box, uint16_t(x), uint16_t(y));
        if (text != nullptr) PutTextMarkup(box, text);
    };
    put(name, name_box, nx, ny);
    put(message, message_box, mx, my);
    return c.Next();
}

using platform::LocalDateTime;

constexpr CommandRegistration kSaveCommands[] = {
    {0x01030002, Save},
    {0x01030102, Load},
    {0x01030202, Exists},
    {0x01030301, Newest},
    {0x01030405, Thumbnail},
    {0x01030505, Comment},
    {0x01030606, StoryText<StoryDate>},
    {0x01030706, FileDate},
    {0x01030806, FileTime},
    {0x01030903, ThumbnailSize},
    {0x01030A02, LoadGameVars},
    {0x01030B06, StoryText<StoryWeekday>},
    {0x01030C06, StoryText<StoryTime>},
    {0x01030D02, SavePoint},
    {0x01030E08, LastMessage},
    {0x01030F03, LoadAndCall},
    {0x01031001, WriteSystemData},
    {0x01031503, NewestInRange},
    {0x01032002, StoryCalendarWord<0>},
    {0x01032102, StoryCalendarWord<1>},
    {0x01032202, StoryCalendarWord<2>},
    {0x01032302, StoryCalendarWord<3>},
    {0x01032402, StoryCalendarWord<4>},
    {0x01032502, StoryCalendarWord<5>},
    {0x01032602, StoryCalendarWord<6>},
    {0x01033002, FileTimePart<&LocalDateTime::year>},
    {0x01033102, FileTimePart<&LocalDateTime::month>},
    {0x01033202, FileTimePart<&LocalDateTime::day>},
    {0x01033402, FileTimePart<&LocalDateTime::hour>},
    {0x01033502, FileTimePart<&LocalDateTime::minute>},
    {0x01033602, FileTimePart<&LocalDateTime::second>},
};

}  // namespace

std::span<const CommandRegistration> SaveCommands() {
    return kSaveCommands;
}

}  // namespace engine
