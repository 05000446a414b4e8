// Text reveal: a message's characters fade in one after another at the player's text speed.
// Each text box owns one reveal that queues its glyphs as they are placed and, once started,
// raises their alpha frame by frame up to the box's alpha. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_engine.h"

namespace engine {

struct TextBox;

struct RevealEntry {
    GlyphHandle glyph = nullptr;
    int32_t start = 0;
    int32_t frame = 0;  // 0 waiting, 1 and up fading, -1 done
};

struct TextReveal {
    uint8_t running = 0;
    int32_t glyph_count = 0;
    int32_t ruby_count = 0;
    int32_t capacity = 0;  // entries each queue can hold: the box's cells
    std::vector<RevealEntry> glyph_queue;
    std::vector<RevealEntry> ruby_queue;
    TextBox* box = nullptr;  // the owner; its alpha is the target
    int32_t next_start = 0;  // the start the next queued glyph gets
    int32_t delay = 0;       // start spacing of consecutive glyphs
    int32_t position = 0;    // the reveal's clock, in the units of the starts
    int32_t step = 0;        // how far the clock moves per frame
    int32_t fade = 0;        // frames a glyph takes to reach the box's alpha
};

// Made with a box: both queues hold capacity entries.
TextReveal* InitTextReveal(TextBox* box);
void AllocRevealQueues(TextReveal* reveal, int32_t capacity);
// Finishes a running reveal and frees it.
void DeleteTextReveal(TextReveal* reveal);
void ResetTextReveal(TextReveal* reveal);
void SetRevealDelay(TextReveal* reveal, int32_t delay);
void SetRevealStep(TextReveal* reveal, int32_t step);
void SetRevealFade(TextReveal* reveal, int32_t fade);
// Delay, step and fade from the text display mode (bits 4 to 7 of the system flags) and the
// text speed; modes 4 to 15 leave them as they are.
void ApplyRevealPreset(TextReveal* reveal);
uint32_t AddRevealGlyph(TextReveal* reveal, GlyphHandle glyph);
// The first ruby glyph of a group is explicit (it starts at start); each further one starts a
// delay after the ruby glyph before it.
uint32_t AddRevealRuby(TextReveal* reveal, GlyphHandle glyph, uint8_t explicit_start,
                       int32_t start);
// Later glyphs move up into the removed one's entry and take over its start and state.
uint32_t RemoveRevealGlyph(TextReveal* reveal, GlyphHandle glyph);
int32_t GetRevealNextStart(const TextReveal* reveal);
uint8_t IsRevealRunning(const TextReveal* reveal);
void BeginTextReveal(TextReveal* reveal);
void StepTextReveal(TextReveal* reveal);
void FinishTextReveal(TextReveal* reveal);
void RestartTextReveal(TextReveal* reveal);

// The system-wide operations.
void StartTextReveal(TextBox* box);
uint32_t IsTextRevealRunning();
void FinishAllTextReveal();
// One frame of every running reveal of a visible box (the frame drawing calls it).
void UpdateTextReveal();
// Whether the next frame's UpdateTextReveal has a reveal to step.
bool IsTextRevealStepping();

}  // namespace engine
