// The message history: a ring of 256 entries, one per line the story showed, each holding
// copies of the name and message boxes as they were, the voices played with it and the height
// it needs in the backlog view. An entry is shown in the backlog only once it is committed
// (the player clicked the line away); the newest 255 committed entries can be shown, one
// record being always open for the next line. Also the backlog's layout settings and the voice
// list of the line on screen. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/sound_messages.h"
#include "text/text_box_attributes.h"

namespace engine {

// The backlog view's layout, set as a whole by the script and kept with each saved game (in
// this order, twenty words).
struct BacklogLayout {
    int32_t iLeft;   // left edge of the entries
    int32_t iRight;  // right edge; the text width is iRight - iLeft
    int32_t iMessageCellWidth;
    int32_t iMessagePitch;
    int32_t iMessageFontSize;
    uint32_t dwMessageFontType;
    uint32_t dwMessageColor;
    uint32_t dwMessageHoverColor;  // while the pointer is on an entry with a voice
    int32_t iNameCellWidth;
    int32_t iNamePitch;
    int32_t iNameFontSize;
    uint32_t dwNameFontType;
    uint32_t dwNameColor;
    uint32_t dwNameHoverColor;
    int32_t iMarginLeft;  // around the text inside an entry
    int32_t iMarginTop;
    int32_t iMarginRight;
    int32_t iMarginBottom;
    uint32_t dwNameFlags;     // as a backlog line's name flags
    uint32_t dwMessageFlags;  // as a backlog line's message flags
};
constexpr int kBacklogLayoutWords = 20;
static_assert(sizeof(BacklogLayout) == kBacklogLayoutWords * 4);

extern BacklogLayout g_aiBacklogLayout;

constexpr int32_t kHistoryRecords = 256;
constexpr int32_t kMaxCommittedHistory = 255;

enum HistoryState : int32_t {
    kHistoryOpen = -1,  // empty, or being reused
    kHistoryWritten = 0,
    kHistoryCommitted = 1,  // shown in the backlog
};

// One entry.
struct stHis {
    int32_t state = kHistoryOpen;
    uint32_t name_box = 0xFFFFFFFFu;  // the box the name was copied from; -1 none
    uint32_t message_box = 0xFFFFFFFFu;
    std::unique_ptr<TextCopy> name;  // null: none
    std::unique_ptr<TextCopy> message;
    LVNameList voices;
    int32_t height = 0;  // in the view, margins included
};

uint32_t InitHistory();
uint32_t ClearHistory();
void SetBacklogLayoutDefaults();
uint32_t SetBacklogLayout(const BacklogLayout* layout);

// A new entry from the name and message boxes (ids, -1 for none; the text from each box's mark
// when from_mark), with a voice (its file name; null for none). 0 when both ids are -1.
uint32_t AddHistory(uint32_t name_box, uint32_t message_box, const char* voice, uint32_t from_mark);
// The newest entry takes the text of the boxes given (-1 keeps its copy) and one more voice,
// and leaves the backlog until it is committed again.
uint32_t UpdateLastHistory(uint32_t name_box, uint32_t message_box, const char* voice,
                           uint32_t from_mark);
// 0 when the newest entry is not a written one.
uint32_t CommitHistory();

// The record at a ring index when it is committed; null otherwise.
const stHis* GetHistoryRecord(int32_t index);
uint32_t RestoreHistoryTexts(int32_t index);
// The entry the backlog stands on, moved by the walks; -1 when none.
int32_t FindNewestHistory();
int32_t HistoryCursorNewer();
int32_t HistoryCursorOlder();
int32_t HistoryCursorBack(int32_t n);
int32_t GetHistoryCursor();
uint32_t GetHistoryCount();

// Voices of the cursor's record (null without a cursor) or of a ring index (null outside).
const LVNameList* GetCursorHistoryVoices();
const LVNameList* GetHistoryVoicesAt(int32_t index);

// The voices of the line on screen. A list holds 16 voices; a seventeenth is dropped.
void SetMessageVoice(const char* name);
int32_t AppendMessageVoice(const char* name);
const LVNameList* GetMessageVoices();  // null when there is none
const char* GetMessageVoiceAt(int32_t i);

void SetHistoryUserWord(uint32_t value);
uint32_t GetHistoryUserWord();

// The height an entry of these boxes needs in the view, from their whole grids and the message
// box's ruby.
int32_t ComputeHistoryHeight(TextBox* name_box, TextBox* message_box);

}  // namespace engine
