/*
 * Keeps skipping and auto mode as bits of g_dwInputFlags and the auto-wait setting as a field of
 * g_dwSystemFlags, and keeps the looks of the bound skip and auto buttons matched to those bits.
 * SetSkipState and SetAutoState are code-driven state machines that set or clear the bits and
 * change the looks. Every switch of auto mode redraws a click mark already on screen through
 * RefreshClickMark. SetAutoWait writes the current level's wait length and start from a voice
 * length and a character count, and hands over to SetAutoWaitStepped whenever the auto-wait
 * setting is not 0. ResetSkipAutoState clears the bindings and wait accumulators but leaves the
 * flag words alone.
 */
#include "script/skip_auto.h"

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "platform/os/clock.h"
#include "script/game_thread.h"
#include "script/script_data.h"
#include "script/script_levels.h"

namespace engine {

// Starts at 1, so read skipping cannot begin before code 10 of SetSkipState has marked a message
// as read.
uint32_t g_bAtUnreadText = 1;

// With no name for the file, no object is made and 0 comes back; otherwise the result is the id
// AddObject returns for the new object on the click-mark layer.
uint32_t AddClickMark(uint32_t file) {
    const char* name = GetFileName(static_cast<int32_t>(file));
    if (name == nullptr) return 0;
    return Services().AddObject(name, -1, kClickMarkPriority, 0);
}

namespace {

// Only the button- and script-driven sources; the Ctrl bit (kSkipCtrl) is not part of it, so
// skipping by Ctrl alone does not satisfy the running tests of codes 4, 7 and 15.
constexpr uint32_t kSkipRunning = kSkipAll | kSkipRead;
// Covers the four skip sources (0xF) and every hold marker (0xF0), so clearing it ends skipping of
// every kind and drops the holds while leaving kAutoMode (0x800) set.
constexpr uint32_t kSkipBitsAndMarkers = 0xFF;

// group 0 means no button is bound and Look then does nothing; kind is a SKIP_* value, AUTO_TOGGLE
// or 0.
struct BoundButton {
    uintptr_t group = 0;
    uint32_t item = 0;
    uint32_t kind = 0;
};

BoundButton g_skipButton;
BoundButton g_autoButton;

// The per-character and the stepped auto-wait state.
uint32_t g_dwAutoVoiceWait = 0;
// Characters counted for the per-character rule since the last new message; case 2 adds to it only
// while there is no voice wait.
uint32_t g_dwAutoCharCount = 0;
// The bare voice length in ms for the stepped rule, with 0 meaning no voice; the bonus is added
// again on every recompute.
uint32_t g_dwAutoVoiceLength = 0;
// The stepped rule's own character count, kept apart from g_dwAutoCharCount so that the two rules
// never mix their counts.
uint32_t g_dwAutoCharCountStepped = 0;

uint32_t InputFlags() {
    return g_dwInputFlags.load();
}
// Each change is one atomic read-modify-write, so bits another thread sets at the same moment are
// not lost.
void SetFlags(uint32_t bits) {
    g_dwInputFlags.fetch_or(bits);
}
void ClearFlags(uint32_t bits) {
    g_dwInputFlags.fetch_and(~bits);
}

void Look(const BoundButton& button, ButtonLook look) {
    if (button.group != 0) Services().ChangeButtonLook(button.group, button.item, look);
}

bool SkipButtonIs(uint32_t kind) {
    return g_skipButton.kind == kind;
}

// Read skipping never starts on an unread message; the check look is applied only when the bound
// button is a SKIP_READ one.
void StartSkipRead() {
    if (g_bAtUnreadText) return;
    if (SkipButtonIs(SKIP_READ)) Look(g_skipButton, ButtonLook::kCheck);
    SetFlags(kSkipRead);
}

// The hold marker is set even at unread text, so code 10 turns on kSkipRead as soon as the next
// read message arrives.
void StartSkipReadHold() {
    Look(g_skipButton, ButtonLook::kCheck);
    if (!g_bAtUnreadText) SetFlags(kSkipRead);
    SetFlags(kSkipReadHold);
}

// The look is touched only when some skip or hold bit was set. The range test takes in
// SKIP_READ_HOLD, SKIP_ALL and SKIP_ALL_HOLD.
void StopByCommand() {
    if (InputFlags() & kSkipBitsAndMarkers) {
        if (SkipButtonIs(SKIP_READ)) {
            Look(g_skipButton, ButtonLook::kUncheck);
            if (g_bAtUnreadText) Look(g_skipButton, ButtonLook::kResetToIntro);
        } else if (g_skipButton.kind >= SKIP_READ_HOLD && g_skipButton.kind <= SKIP_ALL_HOLD) {
            Look(g_skipButton, ButtonLook::kUncheck);
        }
    }
    ClearFlags(kSkipBitsAndMarkers);
}

// While kSkipAll or kSkipRead is set, any bound button shows checked. Otherwise the look follows
// the kind: the hold kinds stay checked while a hold marker remains.
void BringSkipLookInStep() {
    const uint32_t flags = InputFlags();
    if (flags & kSkipRunning) {
        Look(g_skipButton, ButtonLook::kResetState);
        Look(g_skipButton, ButtonLook::kCheck);
        return;
    }
    switch (g_skipButton.kind) {
        case SKIP_READ:
            if (g_bAtUnreadText) {
                Look(g_skipButton, ButtonLook::kResetToIntro);
            } else {
                Look(g_skipButton, ButtonLook::kResetState);
                Look(g_skipButton, ButtonLook::kUncheck);
            }
            break;
        case SKIP_READ_HOLD:
        case SKIP_ALL_HOLD:
            Look(g_skipButton, ButtonLook::kResetState);
            Look(g_skipButton,
                 (flags & kSkipHoldMarkers) ? ButtonLook::kCheck : ButtonLook::kUncheck);
            break;
        case SKIP_ALL:
            Look(g_skipButton, ButtonLook::kResetState);
            Look(g_skipButton, ButtonLook::kUncheck);
            break;
        default:
            break;
    }
}

// Text wait and voice wait of the per-character rule, unsigned 32-bit as stored.
uint32_t TextWait(uint32_t chars) {
    // Per-character text wait, in the same units as voice_ms. For example, factor 3 and 40
    // characters give 3 × 40 × 25 = 3000.
    return (g_dwAutoWaitParams & kAutoWaitFactorMask) * chars * 25;
}
uint32_t VoiceWait(uint32_t voice_ms) {
    // Example: factor 3 and a 2000 ms voice give 3 × 50 + 2000 = 2150.
    return (g_dwAutoWaitParams & kAutoWaitFactorMask) * 50 + voice_ms;
}
// With voice 2150 and text 3000, the voice is the shorter, so 2150 is used only when
// kAutoWaitVoiceWhenShorter is set and 3000 otherwise; a longer voice uses the other bit in the
// same way.
uint32_t Choose(uint32_t voice_wait, uint32_t text_wait) {
    if (voice_wait <= text_wait) {
        return (g_dwAutoWaitParams & kAutoWaitVoiceWhenShorter) ? voice_wait : text_wait;
    }
    return (g_dwAutoWaitParams & kAutoWaitVoiceWhenLonger) ? voice_wait : text_wait;
}

// Set by code 4 of SetAutoState from arg & 15, so the value is 0 to 15; 0 selects the
// per-character rule.
uint32_t AutoWaitSetting() {
    return (g_dwSystemFlags.load() & kSystemFlagAutoWaitMask) >> kSystemFlagAutoWaitShift;
}

// Settings 0 and 1 add nothing; setting 4 and above all add 2000.
uint32_t VoiceBonus(uint32_t s) {
    if (s <= 1) return 0;
    if (s == 2) return 500;
    if (s == 3) return 1000;
    return 2000;
}
// Example: setting 3 with 20 characters gives 50 × 20 + 2000 = 3000 in SetAutoWaitStepped.
uint32_t TextBonus(uint32_t s) {
    if (s == 0) return 0;
    if (s == 1) return 500;
    if (s == 2) return 1000;
    if (s == 3) return 2000;
    return 3000;
}

// Deletes every click mark; true when one was there.
bool DeleteClickMarks() {
    // Deletes one object per call and repeats until the layer is empty.
    bool any = false;
    while (Services().DeleteFirstObjectAtPriority(kClickMarkPriority)) any = true;
    return any;
}

// In auto mode the auto mark file wins when one is set; otherwise the normal click-mark file is
// used, and 0 comes back when neither is set.
uint32_t AddClickMarkOfMode() {
    if (IsAutoMode() && g_dwAutoMarkFile != kNoFile) return AddClickMark(g_dwAutoMarkFile);
    if (g_dwClickMarkFile != kNoFile) return AddClickMark(g_dwClickMarkFile);
    return 0;
}

}  // namespace

// Counts every source, Ctrl included.
bool IsSkipping() {
    return (InputFlags() & kSkipSources) != 0;
}

bool IsAutoMode() {
    return (InputFlags() & kAutoMode) != 0;
}

// Returns the skip-source bits after the change, nonzero while skipping; codes with no case, such
// as 6, change nothing.
uint32_t SetSkipState(uint32_t code, uintptr_t arg) {
    switch (code) {
        case 0:
            g_skipButton.kind = 0;
            // A nonzero arg starts the game at unread text.
            g_bAtUnreadText = arg != 0 ? 1 : 0;
            break;
        case 1:
            g_skipButton.group = arg;
            break;
        case 2:
            g_skipButton.item = static_cast<uint32_t>(arg);
            break;
        case 3:
            g_skipButton.kind = static_cast<uint32_t>(arg);
            // Kind 0 also clears the group, so later Look calls do nothing until code 1 binds a
            // button again.
            if (arg == 0) g_skipButton.group = 0;
            break;
        case 4:
            // Code 4 acts only when a button or script source is running; skipping by Ctrl alone
            // is left as it is.
            if (!(InputFlags() & kSkipRunning)) break;
            Look(g_skipButton, ButtonLook::kUncheck);
            ClearFlags(kSkipBitsAndMarkers);
            break;
        case 5:
            Look(g_skipButton, ButtonLook::kUncheck);
            ClearFlags(kSkipBitsAndMarkers);
            break;
        case 7:
            // Held skipping (any hold marker) keeps running through code 7.
            if (!(InputFlags() & kSkipRunning) || (InputFlags() & kSkipHoldMarkers)) break;
            if (SkipButtonIs(SKIP_READ) || SkipButtonIs(SKIP_ALL)) {
                Look(g_skipButton, ButtonLook::kUncheck);
            }
            // Clears all four source bits, Ctrl included; the hold markers are already zero here.
            ClearFlags(kSkipSources);
            break;
        case 8:
            StopByCommand();
            break;
        case 9:
            // Arg 0 ends read skipping, but a kSkipReadHold marker survives, so code 10 restarts
            // read skipping at the next read message.
            if (arg == 0) {
                if (!g_bAtUnreadText && SkipButtonIs(SKIP_READ)) {
                    Look(g_skipButton, ButtonLook::kUncheck);
                    Look(g_skipButton, ButtonLook::kResetToIntro);
                }
                ClearFlags(kSkipRead);
            }
            // Every code 9 marks the message as unread, whatever arg is.
            g_bAtUnreadText = 1;
            break;
        case 10:
            if (g_bAtUnreadText) {
                if (SkipButtonIs(SKIP_READ)) Look(g_skipButton, ButtonLook::kResetState);
                g_bAtUnreadText = 0;
            }
            // Resumes held read skipping even when the message was already marked read.
            if (InputFlags() & kSkipReadHold) SetFlags(kSkipRead);
            break;
        case SKIP_READ:
        case 11:
            StartSkipRead();
            break;
        case SKIP_READ_HOLD:
        case 12:
            StartSkipReadHold();
            break;
        case SKIP_ALL:
        case 13:
            // Unlike read skipping, skipping of all text starts even at unread text.
            Look(g_skipButton, ButtonLook::kCheck);
            SetFlags(kSkipAll);
            break;
        case SKIP_ALL_HOLD:
        case 14:
            Look(g_skipButton, ButtonLook::kCheck);
            SetFlags(kSkipAll | kSkipAllHold);
            break;
        case 15:
            BringSkipLookInStep();
            break;
        default:
            break;
    }
    return InputFlags() & kSkipSources;
}

void SetAutoState(uint32_t code, uintptr_t arg) {
    GameServices& services = Services();
    switch (code) {
        case 0:
            g_autoButton.kind = 0;
            ClearFlags(kAutoMode);
            break;
        case 1:
            g_autoButton.group = arg;
            break;
        case 2:
            g_autoButton.item = static_cast<uint32_t>(arg);
            break;
        case 3:
            g_autoButton.kind = static_cast<uint32_t>(arg);
            if (arg == 0) g_autoButton.group = 0;
            break;
        case 4: {
            // Only the low four bits count: arg 19 stores 19 & 15 = 3.
            const uint32_t setting = (static_cast<uint32_t>(arg) & 15) << kSystemFlagAutoWaitShift;
            uint32_t flags = g_dwSystemFlags.load();
            // Retries until no other thread has changed g_dwSystemFlags between the load and the
            // exchange, so only the auto-wait field changes.
            while (!g_dwSystemFlags.compare_exchange_weak(
                flags, (flags & ~kSystemFlagAutoWaitMask) | setting)) {
            }
            break;
        }
        case 5:
            // Turning off stops any running wait gauge and redraws a shown click mark in its
            // normal look.
            if (!IsAutoMode()) break;
            if (g_autoButton.kind == AUTO_TOGGLE) Look(g_autoButton, ButtonLook::kUncheck);
            ClearFlags(kAutoMode);
            if (services.HasWaitGauge()) services.StopWaitGauge();
            RefreshClickMark();
            break;
        case 6:
        case AUTO_TOGGLE:
            // Switching on when already on does nothing, so the click mark is not redrawn twice.
            if (IsAutoMode()) break;
            if (g_autoButton.kind == AUTO_TOGGLE) Look(g_autoButton, ButtonLook::kCheck);
            SetFlags(kAutoMode);
            RefreshClickMark();
            break;
        case 7:
            // With no bound button there is nothing to bring in step.
            if (g_autoButton.group == 0) break;
            Look(g_autoButton, ButtonLook::kResetState);
            Look(g_autoButton, IsAutoMode() ? ButtonLook::kCheck : ButtonLook::kUncheck);
            break;
        default:
            break;
    }
}

// Writes only the current level's slots of g_adwWaitLength and g_adwWaitStart; codes 3 and above 4
// do nothing.
void SetAutoWait(uint32_t code, uint32_t voice_ms, uint32_t chars) {
    if (AutoWaitSetting() != 0) {
        SetAutoWaitStepped(code, voice_ms, chars);
        return;
    }
    uint32_t& length = g_adwWaitLength[g_iLevel];
    uint32_t& start = g_adwWaitStart[g_iLevel];
    switch (code) {
        case 0:
            if (Services().HasWaitGauge()) Services().StopWaitGauge();
            g_dwAutoVoiceWait = 0;
            g_dwAutoCharCount = 0;
            break;
        case 1:
            if (voice_ms != 0) {
                g_dwAutoVoiceWait = VoiceWait(voice_ms);
                length = Choose(g_dwAutoVoiceWait, TextWait(chars));
            } else {
                g_dwAutoVoiceWait = 0;
                length = TextWait(chars);
            }
            g_dwAutoCharCount = chars;
            start = platform::TimeMs();
            break;
        case 2:
            // Text added with a voice restarts the wait from now. Without a voice, characters pile
            // up and the start is kept: factor 2, 10 characters and then 20 more give 2 × 30 × 25
            // = 1500 counted from the first text. A running voice wait is left as it is when
            // voiceless text arrives.
            if (voice_ms == 0 && chars == 0) break;
            if (voice_ms != 0) {
                g_dwAutoVoiceWait = VoiceWait(voice_ms);
                length = Choose(g_dwAutoVoiceWait, TextWait(chars));
                start = platform::TimeMs();
            } else if (g_dwAutoVoiceWait == 0) {
                if (g_dwAutoCharCount != 0) {
                    g_dwAutoCharCount += chars;
                    length = TextWait(g_dwAutoCharCount);
                } else {
                    length = TextWait(chars);
                    start = platform::TimeMs();
                }
            }
            break;
        case 4:
            // Recomputes from the stored counts, so a change of the wait factor takes effect on
            // the next turn.
            length = g_dwAutoVoiceWait != 0 ? Choose(g_dwAutoVoiceWait, TextWait(g_dwAutoCharCount))
                                            : TextWait(g_dwAutoCharCount);
            break;
        default:
            break;
    }
}

// Fixed 50 per character plus a bonus per setting, with no wait factor. Code 0 only resets the two
// counters.
void SetAutoWaitStepped(uint32_t code, uint32_t voice_ms, uint32_t chars) {
    const uint32_t s = AutoWaitSetting();
    uint32_t& length = g_adwWaitLength[g_iLevel];
    uint32_t& start = g_adwWaitStart[g_iLevel];
    switch (code) {
        case 0:
            g_dwAutoVoiceLength = 0;
            g_dwAutoCharCountStepped = 0;
            break;
        case 1:
            // Example with setting 2: a 1800 ms voice gives 1800 + 500 = 2300, and no voice with
            // 30 characters gives 1500 + 1000 = 2500.
            length = voice_ms != 0 ? voice_ms + VoiceBonus(s) : 50 * chars + TextBonus(s);
            g_dwAutoVoiceLength = voice_ms;
            g_dwAutoCharCountStepped = chars;
            start = platform::TimeMs();
            break;
        case 2:
            if (voice_ms == 0 && chars == 0) break;
            if (voice_ms != 0) {
                length = voice_ms + VoiceBonus(s);
                g_dwAutoVoiceLength = voice_ms;
                start = platform::TimeMs();
            } else if (g_dwAutoVoiceLength == 0) {
                if (g_dwAutoCharCountStepped != 0) {
                    g_dwAutoCharCountStepped += chars;
                    length = 50 * g_dwAutoCharCountStepped + TextBonus(s);
                } else {
                    length = 50 * chars + TextBonus(s);
                    start = platform::TimeMs();
                }
            }
            break;
        case 4:
            length = g_dwAutoVoiceLength != 0 ? g_dwAutoVoiceLength + VoiceBonus(s)
                                              : 50 * g_dwAutoCharCountStepped + TextBonus(s);
            break;
        default:
            break;
    }
}

// Example: setting 3 gives 300 ms.
uint32_t GetAutoWaitSetting() {
    return AutoWaitSetting() * 100;
}

// Show 0 removes only the first object on the layer, not all of them.
uint32_t ReloadClickMark(int show) {
    if (show == 0) {
        Services().DeleteFirstObjectAtPriority(kClickMarkPriority);
        return 0;
    }
    DeleteClickMarks();
    return AddClickMarkOfMode();
}

// Nothing is added when no mark was on screen, so a hidden mark stays hidden.
uint32_t RefreshClickMark() {
    if (!DeleteClickMarks()) return 0;
    return AddClickMarkOfMode();
}

// The skip and auto bits in g_dwInputFlags and the setting in g_dwSystemFlags are not touched
// here.
void ResetSkipAutoState() {
    g_skipButton = BoundButton{};
    g_autoButton = BoundButton{};
    g_bAtUnreadText = 1;
    g_dwAutoVoiceWait = 0;
    g_dwAutoCharCount = 0;
    g_dwAutoVoiceLength = 0;
    g_dwAutoCharCountStepped = 0;
}

}  // namespace engine
