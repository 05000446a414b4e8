// The opcodes of ANM programs and their lengths. One table serves the interpreter and every
// walk over a program, so the two never disagree on where an opcode ends.
#pragma once

#include <cstdint>

namespace engine {

enum AnimeOpcode : uint32_t {
    kAnmEnd = 0,
    kAnmStop = 1,
    kAnmJump = 2,
    kAnmLoop = 3,
    kAnmRandomJump = 4,
    kAnmWait = 5,
    kAnmCellCopy = 6,
    kAnmMove = 7,
    kAnmZoom = 8,
    kAnmRotate = 9,
    kAnmParallel = 10,
    kAnmNop11 = 11,
    kAnmAlpha = 12,
    kAnmAccelMove = 13,
    kAnmOrbit = 14,
    kAnmSprite = 15,
    kAnmSound = 16,
    kAnmVoiceNamedVolume = 17,
    kAnmNop18 = 18,
    kAnmDeleteObject = 19,
    kAnmNop20 = 20,
    kAnmNop21 = 21,
    kAnmDeleteChildren = 22,
    kAnmShow = 23,
    kAnmCellCopyChain = 24,
    kAnmRotateXyz = 25,
    kAnmSourceOffset = 26,
    kAnmWaitShown = 27,
    kAnmSpriteChain = 28,
    kAnmParallelChain = 29,
    kAnmVibrate = 30,
    kAnmSpeedMove = 31,
    kAnmArc = 32,
    kAnmZoomArea = 33,
    kAnmZoomX = 34,
    kAnmZoomY = 35,
    kAnmBezier2 = 36,
    kAnmBezier3 = 37,
    kAnmTint = 38,
    kAnmZoomXy = 39,
    kAnmVoice = 40,
    kAnmCompose = 41,
    kAnmComposeChain = 42,
    kAnmQuake = 43,
    kAnmYield = 44,
    kAnmSourceRect = 45,
    kAnmMusic = 46,
    kAnmDeleteChildrenChain = 47,
    kAnmMoveDiv = 48,
    kAnmDetach = 49,
    kAnmRest = 0x10000000,
    kAnmKeyFrame = 0x10000001,
};

constexpr uint32_t kAnmLastNumberedOpcode = 49;
// The longest opcode (the key frame) in words.
constexpr uint32_t kAnmMaxWords = 16;

// Length in words of an opcode, the opcode word included; 0 for an opcode the engine does
// not know (its length cannot be known, so nothing after it can be read).
uint32_t AnimeOpcodeWords(uint32_t opcode);

}  // namespace engine
