/*
 * Fades a text box's glyphs in one after another. Adding a glyph queues it with a start on the
 * reveal's clock, and each start comes a delay after the one before; ruby glyphs go to a second
 * queue of their own. BeginTextReveal hides the waiting glyphs and sets running. After that, each
 * frame UpdateTextReveal steps the reveal of every visible box: a waiting glyph begins fading once
 * the clock reaches its start, its alpha climbs over fade frames to the box's alpha, and the clock
 * moves on by step. FinishTextReveal jumps every glyph to full alpha, and RestartTextReveal plays
 * it all again from clock 0.
 */
#include "text/text_reveal.h"

#include <algorithm>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "common/shared_helpers.h"
#include "graphics/graphic_object.h"
#include "platform/os/arith.h"
#include "text/text_box.h"

namespace engine {

namespace {

// A reveal without a box fades its glyphs up to 255.
int32_t BoxAlpha(const TextReveal* reveal) {
    return reveal->box ? reveal->box->alpha : 255;
}

void SetAllCorners(GlyphHandle glyph, uint32_t alpha) {
    SetGlyphAlpha(glyph, alpha, alpha, alpha, alpha);
}

// Raises one glyph's alpha for its frame of the fade; true once the fade is done. A fade of 0
// divides by zero, which answers -1: taken unsigned it counts as 255.
bool FadeRevealGlyph(const TextReveal* reveal, GlyphHandle glyph, int32_t frame) {
    // Example: fade 5 and box alpha 255 give 102 at frame 2 and 255 at frame 5, which also ends
    // the fade.
    const int32_t alpha = platform::MulDiv(frame, BoxAlpha(reveal), reveal->fade);
    SetAllCorners(glyph, static_cast<uint32_t>(alpha));
    return frame >= reveal->fade;
}

// One frame of one queue; true when every entry is done.
bool StepQueue(TextReveal* reveal, std::vector<RevealEntry>& queue, int32_t count) {
    bool all_done = true;
    for (int32_t i = 0; i < count; ++i) {
        RevealEntry& entry = queue[i];
        if (entry.frame == -1) continue;
        // A waiting entry whose start the clock has reached only becomes frame 1 here; its first
        // alpha is set on the next step, and it still counts as not done.
        if (entry.frame == 0) {
            if (entry.start <= reveal->position) entry.frame = 1;
            all_done = false;
            continue;
        }
        // A fade of n frames sets alpha at frames 1 to n and marks the entry done (-1) on frame n,
        // after which it is skipped.
        if (FadeRevealGlyph(reveal, entry.glyph, entry.frame)) {
            entry.frame = -1;
        } else {
            ++entry.frame;
            all_done = false;
        }
    }
    return all_done;
}

// Visits only the counted entries of each queue, glyphs first, then ruby; the rest of each queue's
// capacity is left alone.
template <typename Visit>
void ForEachEntry(TextReveal* reveal, Visit visit) {
    for (int32_t i = 0; i < reveal->glyph_count; ++i) visit(reveal->glyph_queue[i]);
    for (int32_t i = 0; i < reveal->ruby_count; ++i) visit(reveal->ruby_queue[i]);
}

}  // namespace

TextReveal* InitTextReveal(TextBox* box) {
    TextReveal* reveal = new TextReveal;
    reveal->box = box;
    return reveal;
}

void AllocRevealQueues(TextReveal* reveal, int32_t capacity) {
    if (!reveal) return;
    // A negative capacity makes both queues empty, so every later add is refused; assign replaces
    // whatever entries were there.
    reveal->capacity = std::max(capacity, 0);
    reveal->glyph_queue.assign(size_t(reveal->capacity), RevealEntry{});
    reveal->ruby_queue.assign(size_t(reveal->capacity), RevealEntry{});
}

void DeleteTextReveal(TextReveal* reveal) {
    if (!reveal) return;
    // Finishing first leaves a running reveal's glyphs at the box's alpha rather than part-faded
    // or hidden.
    if (reveal->running) FinishTextReveal(reveal);
    delete reveal;
}

void ResetTextReveal(TextReveal* reveal) {
    if (!reveal) return;
    // Clears every entry up to capacity, not only the counted ones; delay, step, fade and box are
    // kept, and no glyph's alpha is touched.
    std::fill(reveal->glyph_queue.begin(), reveal->glyph_queue.end(), RevealEntry{});
    std::fill(reveal->ruby_queue.begin(), reveal->ruby_queue.end(), RevealEntry{});
    reveal->glyph_count = 0;
    reveal->ruby_count = 0;
    reveal->next_start = 0;
    reveal->position = 0;
    reveal->running = 0;
}

void SetRevealDelay(TextReveal* reveal, int32_t delay) {
    if (reveal) reveal->delay = delay;
}

void SetRevealStep(TextReveal* reveal, int32_t step) {
    if (reveal) reveal->step = step;
}

void SetRevealFade(TextReveal* reveal, int32_t fade) {
    if (reveal) reveal->fade = fade;
}

void ApplyRevealPreset(TextReveal* reveal) {
    if (!reveal) return;
    const uint32_t mode =
        (g_dwSystemFlags.load() & kSystemFlagTextModeMask) >> kSystemFlagTextModeShift;
    switch (mode) {
        case 0: {
            const uint32_t speed = g_dwTextSpeed;
            // Speed 0 reveals everything at once: every glyph gets the same start, and a fade of 0
            // lands on full alpha as noted at FadeRevealGlyph.
            if (speed == 0) {
                reveal->delay = reveal->step = reveal->fade = 0;
                break;
            }
            // Example: speed 60 gives delay (40 >> 1) + 1 = 21, step 60 and fade 20 (21 capped at
            // 20); speed 100 gives delay 1, step 100, fade 1.
            const uint32_t delay = ((100u - speed) >> 1) + 1;
            reveal->delay = static_cast<int32_t>(delay);
            reveal->step = static_cast<int32_t>(speed);
            reveal->fade = static_cast<int32_t>(std::min<uint32_t>(delay, 20));
            break;
        }
        case 1:
            reveal->delay = 3, reveal->step = 1, reveal->fade = 5;
            break;
        case 2:
            reveal->delay = 3, reveal->step = 3, reveal->fade = 3;
            break;
        case 3:
            reveal->delay = 1, reveal->step = 3, reveal->fade = 3;
            break;
        default:
            break;
    }
}

uint32_t AddRevealGlyph(TextReveal* reveal, GlyphHandle glyph) {
    // A full queue refuses the glyph with 0; it is not queued, so no step or finish of this reveal
    // touches its alpha.
    if (!reveal || reveal->glyph_count >= reveal->capacity) return 0;
    reveal->glyph_queue[reveal->glyph_count++] = RevealEntry{glyph, reveal->next_start, 0};
    // Starts and the clock grow without bound while text is added without a clear; they wrap
    // rather than overflow.
    reveal->next_start = WrapAdd(reveal->next_start, reveal->delay);
    return 1;
}

uint32_t AddRevealRuby(TextReveal* reveal, GlyphHandle glyph, uint8_t explicit_start,
                       int32_t start) {
    if (!reveal || reveal->ruby_count >= reveal->capacity) return 0;
    if (!explicit_start && reveal->ruby_count > 0) {
        // A chained ruby glyph starts a delay after the last ruby glyph, e.g. 42 then 45 with
        // delay 3; with no ruby queued yet the given start is used even when not explicit.
        // next_start is not moved by ruby.
        start = WrapAdd(reveal->ruby_queue[reveal->ruby_count - 1].start, reveal->delay);
    }
    reveal->ruby_queue[reveal->ruby_count++] = RevealEntry{glyph, start, 0};
    return 1;
}

uint32_t RemoveRevealGlyph(TextReveal* reveal, GlyphHandle glyph) {
    if (!reveal || !glyph) return 0;
    int32_t index = 0;
    while (index < reveal->glyph_count && reveal->glyph_queue[index].glyph != glyph) ++index;
    if (index == reveal->glyph_count) return 0;
    std::vector<RevealEntry>& queue = reveal->glyph_queue;
    // Only the glyph handles move up, and each entry keeps its start and frame; the walk stops at
    // capacity or at the first null handle.
    while (index + 1 < reveal->capacity && queue[index + 1].glyph != nullptr) {
        queue[index].glyph = queue[index + 1].glyph;
        ++index;
    }
    queue[index].glyph = nullptr;
    queue[index].start = 0;
    // With an unchanged delay, stepping next_start back makes the next added glyph take the start
    // of the entry just vacated at the end.
    reveal->next_start = WrapAdd(reveal->next_start, -reveal->delay);
    --reveal->glyph_count;
    return 1;
}

int32_t GetRevealNextStart(const TextReveal* reveal) {
    return reveal ? reveal->next_start : 0;
}

uint8_t IsRevealRunning(const TextReveal* reveal) {
    return reveal ? reveal->running : 0;
}

void BeginTextReveal(TextReveal* reveal) {
    if (!reveal) return;
    ForEachEntry(reveal, [](RevealEntry& entry) {
        // Only waiting entries are hidden: glyphs that are fading or done keep their alpha, so
        // text added to a shown message fades in without the earlier glyphs flashing out. The
        // clock is not reset.
        if (entry.frame == 0) SetAllCorners(entry.glyph, 0);
    });
    reveal->running = 1;
}

void StepTextReveal(TextReveal* reveal) {
    if (!reveal || !reveal->running) return;
    // Both queues are stepped before the results are combined, so ruby keeps fading on a frame
    // where the glyphs are not done, and the other way round.
    const bool glyphs_done = StepQueue(reveal, reveal->glyph_queue, reveal->glyph_count);
    const bool ruby_done = StepQueue(reveal, reveal->ruby_queue, reveal->ruby_count);
    if (glyphs_done && ruby_done) {
        reveal->running = 0;
    } else {
        // The clock stops on the frame everything finishes; FinishTextReveal and RestartTextReveal
        // set it afresh.
        reveal->position = WrapAdd(reveal->position, reveal->step);
    }
}

void FinishTextReveal(TextReveal* reveal) {
    if (!reveal) return;
    const uint32_t alpha = static_cast<uint32_t>(BoxAlpha(reveal));
    ForEachEntry(reveal, [alpha](RevealEntry& entry) {
        SetAllCorners(entry.glyph, alpha);
        entry.frame = -1;
    });
    // With the clock at next_start, a glyph added after the finish, whose start is next_start,
    // begins fading on the first step after the next Begin.
    reveal->position = reveal->next_start;
    reveal->running = 0;
}

void RestartTextReveal(TextReveal* reveal) {
    if (!reveal) return;
    ForEachEntry(reveal, [](RevealEntry& entry) {
        // Every counted entry, done or not, goes back to waiting at alpha 0 with the clock at 0,
        // so the whole message plays again on the following steps.
        entry.frame = 0;
        SetAllCorners(entry.glyph, 0);
    });
    reveal->position = 0;
    reveal->running = 1;
}

void StartTextReveal(TextBox* box) {
    if (g_bTextEngineReady && box && box->reveal) BeginTextReveal(box->reveal);
}

uint32_t IsTextRevealRunning() {
    // Looks at the first g_nTextBoxCount boxes, and counts a running reveal even in a hidden box.
    for (int32_t i = 0; i < g_nTextBoxCount; ++i) {
        TextBox* box = g_apTextBoxes[i];
        if (box && box->reveal && box->reveal->running) return 1;
    }
    return 0;
}

void FinishAllTextReveal() {
    for (int32_t i = 0; i < g_nTextBoxCount; ++i) {
        TextBox* box = g_apTextBoxes[i];
        if (box && box->reveal) FinishTextReveal(box->reveal);
    }
}

namespace {

bool IsStepped(const TextBox* box) {
    return box && box->visible && box->reveal && box->reveal->running;
}

}  // namespace

void UpdateTextReveal() {
    // Walks every slot of g_apTextBoxes; a reveal in a box that is not visible stays running, but
    // its clock and fades stand still until the box is visible again.
    for (TextBox* box : g_apTextBoxes) {
        if (IsStepped(box)) StepTextReveal(box->reveal);
    }
}

bool IsTextRevealStepping() {
    // Unlike IsTextRevealRunning, a running reveal in a hidden box does not count here.
    for (TextBox* box : g_apTextBoxes) {
        if (IsStepped(box)) return true;
    }
    return false;
}

}  // namespace engine
