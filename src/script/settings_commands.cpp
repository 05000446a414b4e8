// Groups 0x0010 and 0x0020: the player's settings written and read by the option screens. A
// write takes effect at once where something runs (a volume goes to the sound, the screen mode
// is switched) and is otherwise stored for the code that reads it; every value is saved in
// syssave.dat. No value is checked against a range: bit fields take the low bits.
#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "script/game_thread.h"
#include "script/interpreter.h"
#include "script/skip_auto.h"
#include "script/variables.h"

namespace engine {
namespace {

// Replaces the bits of mask in the shared system flags.
void SetSystemFlagBits(uint32_t mask, uint32_t bits) {
    // A compare-and-swap loop. If another thread changes the flags between the load and the
    // exchange, compare_exchange_weak reloads flags and the merge is redone, so bits outside mask
    // are never lost. For example, flags 1010, mask 0110 and bits 0100 give 1100.
    uint32_t flags = g_dwSystemFlags.load();
    while (!g_dwSystemFlags.compare_exchange_weak(flags, (flags & ~mask) | (bits & mask))) {
    }
}

// Any nonzero v sets the bit and zero clears it. Unlike SetSystemFlagBits, this is a plain
// read-modify-write.
void SetBit(uint32_t& word, uint32_t bit, int32_t v) {
    word = v != 0 ? (word | bit) : (word & ~bit);
}

bool IsFullScreen() {
    return (g_dwSystemFlags.load() & kSystemFlagFullScreen) != 0;
}

// Reads the one value operand and hands it on; an invalid kind ends the script, an index
// outside its bank does nothing.
template <void (*kApply)(int32_t)>
const uint32_t* WriteSetting(CommandCursor& c) {
    const int32_t v = c.Value();
    // On a bad operand the cursor's Reject result is returned in place of Next, so kApply never
    // sees the value of a failed read.
    if (!c.Ok()) return c.Reject();
    kApply(v);
    return c.Next();
}

void SwitchScreenMode(int32_t v) {
    const bool full = v != 0;
    // An unchanged mode returns at once, so the device is not released and restored for nothing.
    if (full == IsFullScreen()) return;
    GameServices& services = Services();
    // The device is released before the flag changes and the main window is told. It is restored
    // only after both, so the restore runs with the new flag already in place.
    services.ReleaseGraphicsDevice(true);
    SetSystemFlagBits(kSystemFlagFullScreen, full ? kSystemFlagFullScreen : 0);
    SendMainWindowMessage(UM_SET_FULLSCREEN, full ? 1 : 0, 0);
    services.RestoreGraphicsDevice();  // a failed restore is not followed up here
}

void SetSkipMode(int32_t v) {
    // Values 1 to 4 pick these kinds in this order, and 0 passes state 8 instead. Any other value,
    // such as 5 or -1, changes nothing.
    static constexpr uint32_t kKinds[] = {SKIP_READ, SKIP_READ_HOLD, SKIP_ALL, SKIP_ALL_HOLD};
    if (v == 0) {
        SetSkipState(8, 0);
    } else if (v >= 1 && v <= 4) {
        SetSkipState(kKinds[v - 1], 0);
    }
}

// The value is still read and its kind checked, so an invalid operand ends the script here too;
// only the value is dropped.
void Ignore(int32_t) {}

void SetBgmVolume(int32_t v) {
    // The sound gets the value first, then the stored copy that BgmVolume reads back is updated;
    // no range is applied.
    Services().SetBGMVolume(static_cast<uint32_t>(v));
    g_dwBgmVolume = static_cast<uint32_t>(v);
}
void SetVoiceVolume(int32_t v) {
    Services().SetLVVolume(static_cast<uint32_t>(v), -1);
    g_dwVoiceVolume = static_cast<uint32_t>(v);
}
void SetSeVolume(int32_t v) {
    Services().SetAllSEVolume(static_cast<uint32_t>(v));
    g_dwSeVolume = static_cast<uint32_t>(v);
}
void SetMovieVolume(int32_t v) {
    // Only stored; unlike the other volumes, nothing is passed to the sound here.
    g_dwMovieVolume = static_cast<uint32_t>(v);
}

void SetVoicePanFollows(int32_t v) {
    SetSystemFlagBits(kSystemFlagVoicePanFollows, v != 0 ? kSystemFlagVoicePanFollows : 0);
}
void SetVoicePan(int32_t v) {
    // Only the low three bits are kept, so 9 is stored and read back as 1.
    SetSystemFlagBits(kSystemFlagVoicePanMask, uint32_t(v & 7) << kSystemFlagVoicePanShift);
}
void SetTextMode(int32_t v) {
    // Only the low four bits are kept, so 17 is stored as 1.
    SetSystemFlagBits(kSystemFlagTextModeMask, uint32_t(v & 15) << kSystemFlagTextModeShift);
}
void SetAutoWaitSetting(int32_t v) {
    // Two write commands, 0x00100A02 and 0x00100E02, come here, and their matching reads both
    // return the AutoWait field.
    SetAutoState(4, static_cast<uint32_t>(v));
}
void SetDucking(int32_t v) {
    // A value of 1 or 2 picks one of the two ducking bits, and any other value clears both.
    // Ducking reverses this and reads both bits set as 0.
    const uint32_t bits = v == 1 ? kSystemFlagDuckBit19 : v == 2 ? kSystemFlagDuckBit18 : 0;
    SetSystemFlagBits(kSystemFlagDuckingMask, bits);
    // Called after the flags change, so the duck ratio is worked out from the new bits.
    Services().SetBGMDuckRatio();
}
void SetEffects(int32_t v) {
    SetSystemFlagBits(kSystemFlagEffects, v != 0 ? kSystemFlagEffects : 0);
}
void SetDuckDefault(int32_t v) {
    g_dwDuckRatioDefault = static_cast<uint32_t>(v);
    Services().SetBGMDuckRatio();
}
void SetClickStopsSkip(int32_t v) {
    SetBit(g_dwClickOptions, kClickStopsSkip, v);
}
void SetClickStopsAuto(int32_t v) {
    SetBit(g_dwClickOptions, kClickStopsAuto, v);
}
void SetDisplayOption(int32_t v) {
    const auto option = static_cast<uint32_t>(v);
    // An unchanged option does nothing. In a window the option is only stored. In full screen the
    // device is released, the option stored and full screen requested again with 1, then the
    // device is restored under the new option.
    if (option == g_dwDisplayOption.load()) return;
    if (!IsFullScreen()) {
        g_dwDisplayOption.store(option);
        return;
    }
    GameServices& services = Services();
    services.ReleaseGraphicsDevice(true);
    g_dwDisplayOption.store(option);
    SendMainWindowMessage(UM_SET_FULLSCREEN, 1, 0);
    services.RestoreGraphicsDevice();
}
void SetTextSpeed(int32_t v) {
    g_dwTextSpeed = static_cast<uint32_t>(v);
    // Setting a text speed also clears the text-mode field, so a later TextMode read gives 0.
    SetSystemFlagBits(kSystemFlagTextModeMask, 0);
}
void SetAutoCharWait(int32_t v) {
    // The per-character rule: the stepped setting goes.
    SetSystemFlagBits(kSystemFlagAutoWaitMask, 0);
    // Only the bits of kAutoWaitFactorMask are replaced; every other bit of the word is kept.
    g_dwAutoWaitParams = (g_dwAutoWaitParams & ~kAutoWaitFactorMask) |
                         (static_cast<uint32_t>(v) & kAutoWaitFactorMask);
}
void SetAutoVoiceWhenShorter(int32_t v) {
    SetBit(g_dwAutoWaitParams, kAutoWaitVoiceWhenShorter, v);
}
void SetAutoBit25(int32_t v) {
    SetBit(g_dwAutoWaitParams, kAutoWaitBit25, v);
}
void SetAutoVoiceWhenLonger(int32_t v) {
    SetBit(g_dwAutoWaitParams, kAutoWaitVoiceWhenLonger, v);
}
void SetFocusFreeze(int32_t v) {
    SetBit(g_dwFocusLossFlags, kFocusLossFreeze, v);
}
void SetFocusSound(int32_t v) {
    SetBit(g_dwFocusLossFlags, kFocusLossSound, v);
}
void SetClickSkipBits(int32_t v) {
    // The low four bits of v are shifted up to bit 8, and ClickSkipBits undoes the same shift when
    // read.
    g_dwClickOptions = (g_dwClickOptions & ~kClickSkipBitsMask) | (uint32_t(v & 15) << 8);
}
void SetClickVoice(int32_t v) {
    g_dwClickOptions =
        (g_dwClickOptions & ~kClickVoiceMask) | (uint32_t(v & 15) << kClickVoiceShift);
}

// The operand word is stepped over without being read.
const uint32_t* StepOver(CommandCursor& c) {
    // The word is consumed so that Next lands after it. Its kind is never checked, so this command
    // cannot reject.
    c.Raw();
    return c.Next();
}

// --- Reads into the result register.

template <int32_t (*kRead)()>
const uint32_t* ReadSetting(CommandCursor& c) {
    // The setting is left in g_iResult for the script to read.
    g_iResult = kRead();
    return c.Next();
}

// The two reads of length 2 step over their operand word.
template <int32_t (*kRead)()>
const uint32_t* ReadSettingStepOver(CommandCursor& c) {
    // The operand word is consumed before the read, so the cursor's Next lands past the two-word
    // command.
    c.Raw();
    g_iResult = kRead();
    return c.Next();
}

int32_t Flags() {
    return static_cast<int32_t>(g_dwSystemFlags.load());
}
int32_t Bit(uint32_t word, uint32_t bit) {
    return (word & bit) != 0 ? 1 : 0;
}

// 0x00200001 and 0x00200301 always report 1, and 0x00200201 always reports 0, whatever the
// matching writes were given.
int32_t One() {
    return 1;
}
int32_t Zero() {
    return 0;
}
int32_t ScreenMode() {
    // Returns the masked bit itself rather than 1, so a full-screen read gives the value of
    // kSystemFlagFullScreen, while the write tests only for zero or nonzero.
    return Flags() & static_cast<int32_t>(kSystemFlagFullScreen);
}
int32_t BgmVolume() {
    return static_cast<int32_t>(g_dwBgmVolume);
}
int32_t VoiceVolume() {
    return static_cast<int32_t>(g_dwVoiceVolume);
}
int32_t SeVolume() {
    return static_cast<int32_t>(g_dwSeVolume);
}
int32_t VoicePanFollows() {
    return Bit(uint32_t(Flags()), kSystemFlagVoicePanFollows);
}
int32_t VoicePan() {
    return (uint32_t(Flags()) & kSystemFlagVoicePanMask) >> kSystemFlagVoicePanShift;
}
int32_t TextMode() {
    return (uint32_t(Flags()) & kSystemFlagTextModeMask) >> kSystemFlagTextModeShift;
}
int32_t AutoWait() {
    return (uint32_t(Flags()) & kSystemFlagAutoWaitMask) >> kSystemFlagAutoWaitShift;
}
int32_t Ducking() {
    const uint32_t bits = uint32_t(Flags()) & kSystemFlagDuckingMask;
    if (bits == kSystemFlagDuckBit19) return 1;
    if (bits == kSystemFlagDuckBit18) return 2;
    return 0;
}
int32_t Effects() {
    return Bit(uint32_t(Flags()), kSystemFlagEffects);
}
int32_t DuckDefault() {
    return static_cast<int32_t>(g_dwDuckRatioDefault);
}
int32_t ClickStopsSkip() {
    return Bit(g_dwClickOptions, kClickStopsSkip);
}
int32_t ClickStopsAuto() {
    return Bit(g_dwClickOptions, kClickStopsAuto);
}
int32_t MovieVolume() {
    return static_cast<int32_t>(g_dwMovieVolume);
}
int32_t DisplayOption() {
    return static_cast<int32_t>(g_dwDisplayOption.load());
}
int32_t TextSpeed() {
    return static_cast<int32_t>(g_dwTextSpeed);
}
int32_t AutoCharWait() {
    return static_cast<int32_t>(g_dwAutoWaitParams & kAutoWaitFactorMask);
}
int32_t AutoVoiceWhenShorter() {
    return Bit(g_dwAutoWaitParams, kAutoWaitVoiceWhenShorter);
}
int32_t AutoBit25() {
    return Bit(g_dwAutoWaitParams, kAutoWaitBit25);
}
int32_t FocusFreeze() {
    return Bit(g_dwFocusLossFlags, kFocusLossFreeze);
}
int32_t FocusSound() {
    return Bit(g_dwFocusLossFlags, kFocusLossSound);
}
int32_t AutoVoiceWhenLonger() {
    return Bit(g_dwAutoWaitParams, kAutoWaitVoiceWhenLonger);
}
int32_t ClickSkipBits() {
    return (g_dwClickOptions & kClickSkipBitsMask) >> 8;
}
int32_t ClickVoice() {
    return (g_dwClickOptions & kClickVoiceMask) >> kClickVoiceShift;
}

// The low byte of each word is the command's length in words. Every write is 2, the opcode and its
// value, and every read is 1 except 0x00200C02 and 0x00201B02, which step over a word. Numbers
// 0x19 and 0x1C to 0x1F are registered in neither group.
constexpr CommandRegistration kSettingsCommands[] = {
    {0x00100002, StepOver},
    {0x00100102, WriteSetting<SwitchScreenMode>},
    {0x00100202, WriteSetting<SetSkipMode>},
    {0x00100302, WriteSetting<Ignore>},
    {0x00100402, WriteSetting<SetBgmVolume>},
    {0x00100502, WriteSetting<SetVoiceVolume>},
    {0x00100602, WriteSetting<SetSeVolume>},
    {0x00100702, WriteSetting<SetVoicePanFollows>},
    {0x00100802, WriteSetting<SetVoicePan>},
    {0x00100902, WriteSetting<SetTextMode>},
    {0x00100A02, WriteSetting<SetAutoWaitSetting>},
    {0x00100B02, WriteSetting<SetDucking>},
    {0x00100C02, WriteSetting<SetEffects>},
    {0x00100D02, WriteSetting<SetDuckDefault>},
    {0x00100E02, WriteSetting<SetAutoWaitSetting>},
    {0x00100F02, WriteSetting<SetClickStopsSkip>},
    {0x00101002, WriteSetting<SetClickStopsAuto>},
    {0x00101102, WriteSetting<SetMovieVolume>},
    {0x00101202, WriteSetting<SetDisplayOption>},
    {0x00101302, WriteSetting<SetTextSpeed>},
    {0x00101402, WriteSetting<SetAutoCharWait>},
    {0x00101502, WriteSetting<SetAutoVoiceWhenShorter>},
    {0x00101602, WriteSetting<SetAutoBit25>},
    {0x00101702, WriteSetting<SetFocusFreeze>},
    {0x00101802, WriteSetting<SetFocusSound>},
    {0x00101A02, WriteSetting<SetAutoVoiceWhenLonger>},
    {0x00101B02, WriteSetting<SetClickSkipBits>},
    {0x00102002, WriteSetting<SetClickVoice>},

    {0x00200001, ReadSetting<One>},
    {0x00200101, ReadSetting<ScreenMode>},
    {0x00200201, ReadSetting<Zero>},
    {0x00200301, ReadSetting<One>},
    {0x00200401, ReadSetting<BgmVolume>},
    {0x00200501, ReadSetting<VoiceVolume>},
    {0x00200601, ReadSetting<SeVolume>},
    {0x00200701, ReadSetting<VoicePanFollows>},
    {0x00200801, ReadSetting<VoicePan>},
    {0x00200901, ReadSetting<TextMode>},
    {0x00200A01, ReadSetting<AutoWait>},
    {0x00200B01, ReadSetting<Ducking>},
    {0x00200C02, ReadSettingStepOver<Effects>},
    {0x00200D01, ReadSetting<DuckDefault>},
    {0x00200E01, ReadSetting<AutoWait>},
    {0x00200F01, ReadSetting<ClickStopsSkip>},
    {0x00201001, ReadSetting<ClickStopsAuto>},
    {0x00201101, ReadSetting<MovieVolume>},
    {0x00201201, ReadSetting<DisplayOption>},
    {0x00201301, ReadSetting<TextSpeed>},
    {0x00201401, ReadSetting<AutoCharWait>},
    {0x00201501, ReadSetting<AutoVoiceWhenShorter>},
    {0x00201601, ReadSetting<AutoBit25>},
    {0x00201701, ReadSetting<FocusFreeze>},
    {0x00201801, ReadSetting<FocusSound>},
    {0x00201A01, ReadSetting<AutoVoiceWhenLonger>},
    {0x00201B02, ReadSettingStepOver<ClickSkipBits>},
    {0x00202001, ReadSetting<ClickVoice>},
};

}  // namespace

std::span<const CommandRegistration> SettingsCommands() {
    // The span views a static table, so it stays valid for the whole run.
    return kSettingsCommands;
}

}  // namespace engine
