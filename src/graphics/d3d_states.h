// The two device-state caches of the Direct3D renderer: the blend value last applied and the
// texture last bound to stage 0. Every quad of the engine (objects, glyphs, weather,
// particles, transitions, the scaled screen) sets both before it draws; a repeated request
// costs no device call, and a change within one stage group only sets the blend factors.
//
// Blend values: 0 to 7 image blends (texture x vertex colour), 8 to 10 the same stage states
// with the previous factors; 11 to 18 polygon blends (vertex colour alone), 19 the same with
// the previous factors; 20 glyph coverage (vertex colour, texture alpha x vertex alpha); 21 and
// 22 texture colour with vertex alpha, point and bilinear sampling. -1 resets every state.
#pragma once

#include <cstdint>

#include "platform/d3d/surface.h"
#include "platform/d3d/types.h"

namespace engine {

// -1 (all bits) at program start, so that the first request always takes effect; 0 after a
// reset.
extern uint32_t g_dwBlendModeCache;
// Not held: the engine's own reference keeps the texture; the device holds it while bound.
extern platform::d3d::Surface* g_pLastTexture;

// -1: every render state of the engine and the stage states of value 0, whatever the cache
// says. Any other value: its blend factors and, when the previous value lay in another stage
// group, its stage states. Nothing without a device.
void SetD3DBlendMode(int32_t value);

// Binds the texture (or none) to stage 0 unless it is bound already (then Result::Ok and no
// call). A texture replacing another is preceded by an unbinding.
platform::d3d::Result SetD3DTexture(platform::d3d::Surface* texture);

// A new device starts with nothing bound: the cache forgets the last texture, so that a new
// texture made at a released one's address is bound for real.
void ForgetD3DTexture();

}  // namespace engine
