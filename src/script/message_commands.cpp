// Groups 0x8000 and 0x8004, and the show, hide and fade commands of group 0x8002: the lines of
// the story. One MESSAGE records the save point, writes the speaker's name and the message into
// the text boxes of a message slot, adds the line to the history, shows the window, sets the
// read mark and tells the skip logic whether the line was read, starts the voice, sets the
// auto-advance wait, and chooses how the text is shown and what the game waits for afterwards.
//
// Operand kinds are not tested here: an operand that cannot be read makes the command do
// nothing. A slot outside 0 to 4 has no boxes (a MESSAGE into it writes no text; an assignment
// to it is dropped).
#include <cstdint>

#include "common/main_window_link.h"
#include "common/named_settings.h"
#include "common/player_settings.h"
#include "graphics/object_properties.h"
#include "platform/os/clock.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/message_window.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/script_timelines.h"
#include "script/skip_auto.h"
#include "script/system_data.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_markup.h"
#include "text/text_reveal.h"
#include "text/wait_gauge.h"

namespace engine {
namespace {

// Display kinds of the MESSAGE flags word (its bits 16 to 23).
constexpr uint32_t kDisplayKindMask = 0xFF0000;
constexpr uint32_t MSG_SHOW_NOW = 0;
constexpr uint32_t MSG_SHOW_CLICK = 0x10000;
constexpr uint32_t MSG_TYPE = 0x20000;
constexpr uint32_t MSG_TYPE_CLICK = 0x30000;
constexpr uint32_t MSG_TO_HISTORY = 0x2000000;

constexpr uint32_t WAIT_BACKLOG_MESSAGE = 0x64;
constexpr int32_t kSpeakerPriority = 4;
constexpr uint32_t kVoiceTail = 200;  // ms added to a voice's length for the auto wait

// The operands of a MESSAGE or MESSAGE CONTINUATION.
struct Line {
    uint32_t voice_file = 0;
    const char* name = nullptr;     // null when none
    const char* message = nullptr;  // null when none
    uint32_t flags = 0;
    int32_t slot = 0;
};

bool IsSlot(int32_t slot) {
    return slot >= 0 && slot < kMessageSlots;
}

int32_t NameId(int32_t slot) {
    return IsSlot(slot) ? g_aiNameTextId[slot] : kNoTextBox;
}
int32_t MessageId(int32_t slot) {
    return IsSlot(slot) ? g_aiMessageTextId[slot] : kNoTextBox;
}

uint32_t PutIfGiven(TextBox* box, const char* text) {
    return text != nullptr ? PutTextMarkup(box, text) : 0;
}

// Text written as codes only, without glyphs, into a hidden box: the history keeps it.
void PutCodesOnly(TextBox* box, const char* text) {
    if (box == nullptr || text == nullptr) return;
    SetTextBoxVisible(box, 0);
    const uint32_t flags = GetTextBoxFlags(box);
    SetTextBoxFlags(box, flags | TEXT_CODES_ONLY);
    PutTextMarkup(box, text);
    SetTextBoxFlags(box, flags & ~TEXT_CODES_ONLY);
}

// Writes the text into the box and shows it; without text the box is hidden. The characters
// placed.
uint32_t PutOrHide(TextBox* box, const char* text) {
    if (box == nullptr) return 0;
    if (text == nullptr) {
        SetTextBoxVisible(box, 0);
        return 0;
    }
    const uint32_t n = PutTextMarkup(box, text);
    SetTextBoxVisible(box, 1);
    return n;
}

// The history entry refers to the boxes whose text was given.
int32_t IdIfGiven(const char* text, int32_t id) {
    return text != nullptr ? id : kNoTextBox;
}

// Append mode: the name and the message go on in the slot's message box. The characters
// placed; false when the slot has no message box.
bool AppendLine(const Line& line, bool new_line, uint32_t* n) {
    TextBox* box = SlotTextBox(MessageId(line.slot));
    if (box == nullptr) return false;
    if (new_line) {
        if (GetTextCursor(box) != 0) TextNewLine(box);
        MarkTextBoxCursor(box);
    }
    *n = PutIfGiven(box, line.name) + PutIfGiven(box, line.message);
    SetTextBoxVisible(box, 1);
    return true;
}

void PutLineIntoHistoryOnly(const Line& line) {
    ClearWindowText();
    if (line.name != nullptr) PutCodesOnly(SlotTextBox(NameId(line.slot)), line.name);
    if (line.message != nullptr) PutCodesOnly(SlotTextBox(MessageId(line.slot)), line.message);
    Services().AddHistory(IdIfGiven(line.name, NameId(line.slot)),
                          IdIfGiven(line.message, MessageId(line.slot)), line.voice_file, false);
    Services().CommitHistory();
}

uint32_t ShowLine(const Line& line) {
    ClearWindowText();
    PutOrHide(SlotTextBox(NameId(line.slot)), line.name);
    const uint32_t n = PutOrHide(SlotTextBox(MessageId(line.slot)), line.message);
    Services().AddHistory(IdIfGiven(line.name, NameId(line.slot)),
                          IdIfGiven(line.message, MessageId(line.slot)), line.voice_file, false);
    return n;
}

// A continued line: a given name replaces the names of all five slots; a given message goes
// on after the text already in the box.
uint32_t ContinueLine(const Line& line) {
    if (TextBox* name_box = SlotTextBox(NameId(line.slot))) {
        if (line.name != nullptr) {
            for (int slot = 0; slot < kMessageSlots; ++slot) {
                ClearTextBox(SlotTextBox(g_aiNameTextId[slot]));
            }
        }
        PutOrHide(name_box, line.name);
    }
    const uint32_t n = PutOrHide(SlotTextBox(MessageId(line.slot)), line.message);
    Services().UpdateLastHistory(IdIfGiven(line.name, NameId(line.slot)),
                                 IdIfGiven(line.message, MessageId(line.slot)), line.voice_file,
                                 false);
    return n;
}

// Unread text stops read skipping (and, with the click option, every skip); read text lets
// it go on.
void MarkRead(uint32_t message_id) {
    if (GetReadFlag(message_id) == 0) {
        if (g_dwClickOptions & kSkipStopsAtUnread) {
            SetSkipState(9, 1);
            SetSkipState(8, 0);
        } else {
            SetSkipState(9, 0);
        }
        SetReadFlag(message_id);
    } else {
        SetSkipState(10, 0);
    }
}

// The speaker's position slot gives the voice's pan when the setting asks for it and the
// speaker's sprite stands on priority 4 under the speaker's name.
int32_t VoicePan(const char* speaker) {
    const uint32_t flags = g_dwSystemFlags.load();
    if ((flags & kSystemFlagVoicePanFollows) && speaker != nullptr) {
        if (GraphicObject* sprite = FindObjectByPriorityAndName(kSpeakerPriority, speaker)) {
            return GetObjectPositionSlot(sprite);
        }
    }
    return static_cast<int32_t>((flags & kSystemFlagVoicePanMask) >> kSystemFlagVoicePanShift);
}

// Starts the line's voice; its length plus a short tail for the auto wait, 0 when none plays.
uint32_t PlayLineVoice(const Line& line) {
    const char* file =
        line.voice_file != 0 ? GetFileName(static_cast<int32_t>(line.voice_file)) : nullptr;
    if (file == nullptr) return 0;
    int32_t voice_id = -1;
    const auto table_volume = static_cast<uint32_t>(GetNamedSettingByPrefix(file, &voice_id));
    if (table_volume == 0) return 0;
    const uint32_t volume = ScaledVoiceVolume(table_volume);
    const uint32_t length = Services().PlayLV(file, VoicePan(line.name), voice_id, volume);
    return length != 0 ? length + kVoiceTail : 0;
}

void SetAdvanceWait(uint32_t auto_code, uint32_t voice_length, uint32_t n) {
    if (IsAutoMode()) {
        SetAutoWait(auto_code, voice_length, n);
        StartMessageWaitGauge(g_adwWaitLength[g_iLevel]);
    } else {
        g_adwWaitStart[g_iLevel] = platform::TimeMs();
        g_adwWaitLength[g_iLevel] = kNoWaitLength;
    }
}

bool RevealEnabled() {
    return (g_dwSystemFlags.load() & kSystemFlagTextModeMask) != 0 || g_dwTextSpeed != 0;
}

// How the text is shown and what the game waits for afterwards.
void SetDisplay(CommandCursor& c, const Line& line, bool continuation) {
    TextBox* box = SlotTextBox(MessageId(line.slot));
    const bool reveal = RevealEnabled() && box != nullptr;
    switch (line.flags & kDisplayKindMask) {
        case MSG_TYPE:
            if (reveal) {
                StartTextReveal(box);
                c.GameMode() = WAIT_TEXT;
                break;
            }
            [[fallthrough]];
        case MSG_SHOW_NOW:
            Services().CommitHistory();
            FinishAllTextReveal();
            c.GameMode() = WAIT_DRAW;
            break;
        case MSG_SHOW_CLICK:
            FinishAllTextReveal();
            EnableMessageWaitGauge(false);
            c.GameMode() = WAIT_TEXT_CLICK;
            break;
        case MSG_TYPE_CLICK:
            if (reveal) {
                StartTextReveal(box);
            } else if (continuation && g_dwClickMarkFile != kNoFile) {
                ReloadClickMark(1);
            }
            EnableMessageWaitGauge(false);
            c.GameMode() = WAIT_TEXT_CLICK;
            break;
        default:
            break;  // no wait: the script goes on at once
    }
}

// Reads the operands of MESSAGE CONTINUATION (and of MESSAGE, whose message id lies between
// the message and the flags).
Line ReadLine(CommandCursor& c, uint32_t* message_id) {
    Line line;
    line.voice_file = c.Raw();
    line.name = GetTextData(c.Raw());
    line.message = GetTextData(c.Raw());
    if (message_id != nullptr) *message_id = c.Raw();
    line.flags = c.Raw();
    line.slot = c.Value();
    return line;
}

const uint32_t* Message(CommandCursor& c) {
    // While the history is being read, the line is the history's to show: the command stays
    // where it is for the history loop.
    if (Services().IsInBacklog()) {
        c.GameMode() = WAIT_BACKLOG_MESSAGE;
        return c.Next() - 1;  // no operand read yet: the command word itself
    }
    uint32_t message_id = 0;
    const Line line = ReadLine(c, &message_id);
    if (!c.Ok()) return c.Next();
    Services().BuildSaveImage(message_id);

    uint32_t n = 0;
    if (g_dwMessageFlags & kMessageFlagAppend) {
        if (!AppendLine(line, true, &n)) return c.Next();
        Services().AddHistory(kNoTextBox, MessageId(line.slot), line.voice_file, true);
    } else if (line.flags & MSG_TO_HISTORY) {
        PutLineIntoHistoryOnly(line);
        return c.Next();
    } else {
        n = ShowLine(line);
    }
    ShowMessageWindow(1, 0);
    MarkRead(message_id);
    SetAdvanceWait(1, PlayLineVoice(line), n);
    SetDisplay(c, line, false);
    return c.Next();
}

const uint32_t* MessageContinuation(CommandCursor& c) {
    const Line line = ReadLine(c, nullptr);
    if (!c.Ok()) return c.Next();
    uint32_t n = 0;
    if (g_dwMessageFlags & kMessageFlagAppend) {
        if (!AppendLine(line, false, &n)) return c.Next();
        Services().UpdateLastHistory(kNoTextBox, MessageId(line.slot), line.voice_file, true);
    } else {
        n = ContinueLine(line);
    }
    ShowMessageWindow(1, 0);
    SetAdvanceWait(2, PlayLineVoice(line), n);
    SetDisplay(c, line, true);
    return c.Next();
}

const uint32_t* AssignSlot(CommandCursor& c) {
    const int32_t slot = c.Value();
    const int32_t name_id = c.Value();
    const int32_t message_id = c.Value();
    if (!c.Ok() || !IsSlot(slot)) return c.Next();
    g_aiNameTextId[slot] = name_id;
    g_aiMessageTextId[slot] = message_id;
    return c.Next();
}

// A click wait that also ends by itself after the given time. The mark is put on the click
// mark's own layer, where every remover of the mark looks for it, whatever the level.
const uint32_t* ClickWaitWithLimit(CommandCursor& c) {
    c.Raw();  // stored and not used
    const int32_t ms = c.Value();
    if (!c.Ok()) return c.Next();
    g_adwWaitStart[g_iLevel] = platform::TimeMs();
    g_adwWaitLength[g_iLevel] = static_cast<uint32_t>(ms);
    if (g_dwClickMarkFile != 0 && g_dwClickMarkFile != kNoFile) AddClickMark(g_dwClickMarkFile);
    c.GameMode() = WAIT_CLICK;
    return c.Next();
}

const uint32_t* AppendOn(CommandCursor& c) {
    g_dwMessageFlags |= kMessageFlagAppend;
    return c.Next();
}

const uint32_t* AppendOff(CommandCursor& c) {
    g_dwMessageFlags &= ~kMessageFlagAppend;
    return c.Next();
}

const uint32_t* ClearText(CommandCursor& c) {
    ClearWindowText();
    return c.Next();
}

const uint32_t* ShowWindow(CommandCursor& c) {
    ShowMessageWindow(1, 1);
    c.GameMode() = WAIT_DRAW;
    return c.Next();
}

const uint32_t* HideWindow(CommandCursor& c) {
    ShowMessageWindow(0, 1);
    c.GameMode() = WAIT_DRAW;
    return c.Next();
}

// With effects on, the window fades out on a new timeline and the game waits for it; without
// effects, or when no timeline can be made, the window goes at once.
const uint32_t* FadeWindow(CommandCursor& c) {
    const int32_t ms = c.Value();
    if (!c.Ok()) return c.Next();
    const bool effects = (g_dwSystemFlags.load() & kSystemFlagEffects) != 0;
    if (effects && NewScriptTimeline() != nullptr) {
        WindowFade(1, static_cast<uint32_t>(ms));
        const uint32_t now = platform::TimeMs();
        g_pAnimManager->Start(now, now + static_cast<uint32_t>(ms));
        c.GameMode() = WAIT_WINDOW_FADE;
        return c.Next();
    }
    ShowMessageWindow(0, 1);
    c.GameMode() = WAIT_DRAW;
    return c.Next();
}

constexpr CommandRegistration kMessageCommands[] = {
    {0x80000104, AssignSlot},          {0x80000202, ClickWaitWithLimit}, {0x80000307, Message},
    {0x80000406, MessageContinuation}, {0x80040101, AppendOn},           {0x80040201, AppendOff},
    {0x80040301, ClearText},           {0x80020101, ShowWindow},         {0x80020201, HideWindow},
    {0x80020A02, FadeWindow},
};

}  // namespace

std::span<const CommandRegistration> MessageCommands() {
    return kMessageCommands;
}

}  // namespace engine
