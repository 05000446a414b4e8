/*
 * Keeps the backlog in a fixed ring of records, each with copies of a name box's and a message
 * box's text, the voices played with it and its measured height. AddHistory fills the write
 * record, UpdateLastHistory may change that entry, and only CommitHistory makes it readable. Each
 * add opens the next record and frees what it held, so one record always stays open and marks the
 * newest end for FindNewestHistory and the cursor walks. The ring also keeps the current message's
 * voice list and a user word, and heights are measured with g_aiBacklogLayout.
 */
#include "text/history.h"

#include <algorithm>
#include <memory>

#include "common/shared_helpers.h"
#include "text/backlog_line.h"

namespace engine {

// Read at each add or update; a change does not remeasure heights already stored.
BacklogLayout g_aiBacklogLayout{};

namespace {

constexpr uint32_t kNoBox = 0xFFFFFFFFu;
// Entries are measured as if laid out in a rectangle this tall (the view's text lines).
constexpr int32_t kEntryTextHeight = 200;

constexpr BacklogLayout kDefaultLayout = {
    0,  780, 32,       36,       32, 1,  0xFFFFFF, 0x80FFFF, 32, 32,
    32, 1,   0xFFFFFF, 0x80FFFF, 10, 10, 10,       10,       0,  0,
};

struct HistoryRing {
    stHis records[kHistoryRecords];
    int32_t write = 0;    // the record the next entry goes to; always open
    int32_t cursor = -1;  // the entry the backlog stands on
    // Counts commits, capped at kMaxCommittedHistory, and is not lowered when an add overwrites an
    // entry.
    uint32_t committed = 0;
    LVNameList current_voices;
    uint32_t user_word = 0;
};

// Made on first use; ClearHistory resets all of it.
HistoryRing& Ring() {
    static HistoryRing ring;
    return ring;
}

// Older(0) is the last record and Newer of the last is 0; adding kHistoryRecords first keeps the
// remainder non-negative.
int32_t Older(int32_t index) {
    return (index + kHistoryRecords - 1) % kHistoryRecords;
}
int32_t Newer(int32_t index) {
    return (index + 1) % kHistoryRecords;
}
bool IsCommitted(int32_t index) {
    return Ring().records[index].state == kHistoryCommitted;
}

// Resetting the copies frees the text an overwritten entry held.
void OpenRecord(stHis& record) {
    record.state = kHistoryOpen;
    record.name.reset();
    record.message.reset();
    record.voices = LVNameList{};
    record.height = 0;
}

// A voice more on a list; a full list keeps its sixteen.
void AppendVoice(LVNameList& list, const char* name) {
    // A negative count is taken as empty.
    if (list.count < 0) list.count = 0;
    if (list.count >= MAX_LV_LIST) return;
    list.names[list.count++] = name;
}

LVNameList OneVoice(const char* name) {
    LVNameList list;
    if (name != nullptr) AppendVoice(list, name);
    return list;
}

// Finds a box again by a stored id; kNoBox gives null, which the height measure treats as no box.
TextBox* BoxOf(uint32_t id) {
    return id != kNoBox ? FindTextBox(id) : nullptr;
}

// The copy of a box's text when an id is given; else the record keeps none.
void TakeCopy(uint32_t id, uint32_t from_mark, std::unique_ptr<TextCopy>* copy, uint32_t* stored,
              TextBox** box) {
    // The id is stored either way, so UpdateLastHistory can find the box again later.
    if (id == kNoBox) {
        copy->reset();
        *box = nullptr;
    } else {
        *copy = CopyTextBoxText(id, from_mark);
        *box = FindTextBox(id);
    }
    *stored = id;
}

int32_t EntryHeight(int64_t text_bottom) {
    const BacklogLayout& l = g_aiBacklogLayout;
    // Saturating keeps a huge bottom from wrapping to a negative height.
    return SaturateToInt32(text_bottom + l.iMarginTop + l.iMarginBottom);
}

}  // namespace

void SetBacklogLayoutDefaults() {
    g_aiBacklogLayout = kDefaultLayout;
}

uint32_t SetBacklogLayout(const BacklogLayout* layout) {
    // A null layout keeps the current one; 1 is returned either way.
    if (layout) g_aiBacklogLayout = *layout;
    return 1;
}

uint32_t ClearHistory() {
    HistoryRing& ring = Ring();
    for (stHis& record : ring.records) OpenRecord(record);
    // No cursor, count or current voice survives, and every copy has been freed.
    ring.write = 0;
    ring.cursor = -1;
    ring.committed = 0;
    ring.current_voices = LVNameList{};
    ring.user_word = 0;
    return 1;
}

// Unlike ClearHistory, also puts back the default layout.
uint32_t InitHistory() {
    ClearHistory();
    SetBacklogLayoutDefaults();
    return 1;
}

uint32_t AddHistory(uint32_t name_box, uint32_t message_box, const char* voice,
                    uint32_t from_mark) {
    // With neither box nothing is stored and the write record stays open.
    if (name_box == kNoBox && message_box == kNoBox) return 0;
    HistoryRing& ring = Ring();
    stHis& record = ring.records[ring.write];
    TextBox* name = nullptr;
    TextBox* message = nullptr;
    TakeCopy(name_box, from_mark, &record.name, &record.name_box, &name);
    TakeCopy(message_box, from_mark, &record.message, &record.message_box, &message);
    // Written, not committed: readers skip the entry until CommitHistory.
    record.state = kHistoryWritten;
    // The entry's voices become just this one, or none for a null voice, and the current message
    // list follows.
    record.voices = OneVoice(voice);
    ring.current_voices = record.voices;
    record.height = ComputeHistoryHeight(name, message);
    // The oldest entry gives way: its copies go now.
    ring.write = Newer(ring.write);
    // Keeping the new write record open is what stops FindNewestHistory and the cursor walks at
    // the newest end.
    OpenRecord(ring.records[ring.write]);
    return 1;
}

uint32_t UpdateLastHistory(uint32_t name_box, uint32_t message_box, const char* voice,
                           uint32_t from_mark) {
    HistoryRing& ring = Ring();
    // Works on the record AddHistory filled last, the one just behind the write record.
    stHis& record = ring.records[Older(ring.write)];
    TextBox* name = nullptr;
    TextBox* message = nullptr;
    // kNoBox keeps the stored copy and finds its box by the stored id, so the height is measured
    // from both boxes as they stand now.
    if (name_box == kNoBox) {
        name = BoxOf(record.name_box);
    } else {
        TakeCopy(name_box, from_mark, &record.name, &record.name_box, &name);
    }
    if (message_box == kNoBox) {
        message = BoxOf(record.message_box);
    } else {
        TakeCopy(message_box, from_mark, &record.message, &record.message_box, &message);
    }
    // A committed entry goes back to written and needs another CommitHistory before readers see
    // it.
    record.state = kHistoryWritten;
    // Voices are appended, not replaced; a null voice leaves both lists as they are.
    if (voice != nullptr) {
        AppendVoice(record.voices, voice);
        ring.current_voices = record.voices;
    }
    record.height = ComputeHistoryHeight(name, message);
    return 1;
}

uint32_t CommitHistory() {
    HistoryRing& ring = Ring();
    stHis& record = ring.records[Older(ring.write)];
    // Only the last record, and only once: a second call with no add or update between returns 0.
    if (record.state != kHistoryWritten) return 0;
    record.state = kHistoryCommitted;
    if (ring.committed < uint32_t(kMaxCommittedHistory)) ++ring.committed;
    return 1;
}

const stHis* GetHistoryRecord(int32_t index) {
    // Written and open records read as absent.
    if (index < 0 || index >= kHistoryRecords || !IsCommitted(index)) return nullptr;
    return &Ring().records[index];
}

uint32_t RestoreHistoryTexts(int32_t index) {
    // Any state is accepted; out-of-range indices do nothing and still return 1.
    if (index < 0 || index >= kHistoryRecords) return 1;
    const stHis& record = Ring().records[index];
    PutTextCopy(record.name.get());
    PutTextCopy(record.message.get());
    return 1;
}

int32_t FindNewestHistory() {
    HistoryRing& ring = Ring();
    int32_t index = Older(ring.write);
    // Walking from newest to oldest, written records are skipped and the first committed one
    // becomes the cursor; reaching an open record ends the search with -1.
    for (int32_t walked = 0; walked < kHistoryRecords; ++walked, index = Older(index)) {
        const int32_t state = ring.records[index].state;
        if (state == kHistoryOpen) return ring.cursor = -1;
        if (state == kHistoryCommitted) return ring.cursor = index;
    }
    return ring.cursor = -1;
}

int32_t HistoryCursorNewer() {
    HistoryRing& ring = Ring();
    // The write record is never committed, so stepping newer stops before it and stepping older
    // stops once it would wrap round to it.
    if (ring.cursor < 0 || !IsCommitted(Newer(ring.cursor))) return -1;
    return ring.cursor = Newer(ring.cursor);
}

int32_t HistoryCursorOlder() {
    HistoryRing& ring = Ring();
    if (ring.cursor < 0 || !IsCommitted(Older(ring.cursor))) return -1;
    return ring.cursor = Older(ring.cursor);
}

int32_t HistoryCursorBack(int32_t n) {
    if (n < 0 || n >= kHistoryRecords) return -1;
    // The cursor has moved to the newest here, so a step that then fails leaves it there, or at
    // -1.
    const int32_t newest = FindNewestHistory();
    if (newest < 0) return -1;
    // Counts records, not committed entries: with newest at 1 and n = 3, the index is (1 + N - 3)
    // % N = N - 2 for N records.
    const int32_t index = (newest + kHistoryRecords - n) % kHistoryRecords;
    if (!IsCommitted(index)) return -1;
    return Ring().cursor = index;
}

int32_t GetHistoryCursor() {
    return Ring().cursor;
}

uint32_t GetHistoryCount() {
    return Ring().committed;
}

const LVNameList* GetCursorHistoryVoices() {
    const int32_t cursor = Ring().cursor;
    // No cursor gives null.
    return cursor >= 0 ? &Ring().records[cursor].voices : nullptr;
}

const LVNameList* GetHistoryVoicesAt(int32_t index) {
    if (index < 0 || index >= kHistoryRecords) return nullptr;
    // Any record in range, whatever its state.
    return &Ring().records[index].voices;
}

void SetMessageVoice(const char* name) {
    // A voice without a name still takes the list's place.
    LVNameList list;
    list.count = 1;
    list.names[0] = name;
    // Replaces the whole current list, unlike AppendMessageVoice.
    Ring().current_voices = list;
}

int32_t AppendMessageVoice(const char* name) {
    LVNameList& list = Ring().current_voices;
    // The count before appending is the new name's index; a full list drops the name and returns
    // its unchanged count.
    const int32_t previous = list.count;
    AppendVoice(list, name);
    return previous;
}

const LVNameList* GetMessageVoices() {
    const LVNameList& list = Ring().current_voices;
    // An empty list reads as null.
    return list.count > 0 ? &list : nullptr;
}

const char* GetMessageVoiceAt(int32_t i) {
    const LVNameList& list = Ring().current_voices;
    // May give null for the entry SetMessageVoice stored without a name.
    return i >= 0 && i < list.count ? list.names[i] : nullptr;
}

void SetHistoryUserWord(uint32_t value) {
    Ring().user_word = value;
}

uint32_t GetHistoryUserWord() {
    return Ring().user_word;
}

int32_t ComputeHistoryHeight(TextBox* name_box, TextBox* message_box) {
    // With no boxes nothing is measured.
    if (!name_box && !message_box) return 0;
    const BacklogLayout& l = g_aiBacklogLayout;
    // Text is laid out from the origin in the width iRight - iLeft, saturated, and a fixed height.
    // Cell widths are halved as floats, so 32 becomes 16.0.
    const BacklogTextGeometry geometry{
        0,
        0,
        SaturateToInt32(int64_t(l.iRight) - l.iLeft),
        kEntryTextHeight,
        l.dwNameFlags,
        l.dwMessageFlags,
        {float(l.iNameCellWidth) / 2, l.iNamePitch, l.iNameFontSize},
        {float(l.iMessageCellWidth) / 2, l.iMessagePitch, l.iMessageFontSize},
    };
    // Null boxes pass zero cells and a null grid.
    auto grid = [](TextBox* box) { return box ? box->codes.data() : nullptr; };
    auto cells = [](TextBox* box) { return box ? box->cells : 0; };
    // The message's ruby keeps the words under it whole where the rows break.
    const std::unique_ptr<TextCopy> ruby =
        message_box && message_box->ruby_on ? CopyTextBoxText(message_box->id, 0) : nullptr;
    int32_t bottom = 0;
    // A failed measure stores a height of 0.
    if (!MeasureBacklogText(geometry, cells(name_box), grid(name_box), cells(message_box),
                            grid(message_box), ruby.get(), &bottom)) {
        return 0;
    }
    return EntryHeight(bottom);
}

}  // namespace engine
