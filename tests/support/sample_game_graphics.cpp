/*
 * Produces the sample game's first scene three ways: as .epa pictures in the graph folder, as
 * start-up commands and an after-click routine appended to the scenario, and as direct engine
 * calls that rebuild the same sprites. The start-up code loads a background and two figures and
 * moves the left one. After a click, a second picture is loaded under the right figure's id.
 * ComposeSampleFrame starts graphics with either renderer, adds the sprites, draws once, copies
 * the frame and shuts down.
 */
#include "support/sample_game_graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "graphics/soft_renderer.h"
#include "support/d3d_renderer_host.h"
#include "support/image_store_folder.h"
#include "support/sample_game_scenario.h"
#include "support/sample_game_timelines.h"

namespace testsupport {
namespace {

// An upright figure: opaque inside an ellipse, see-through outside, a soft edge between.
std::vector<uint8_t> Figure(uint32_t w, uint32_t h, uint32_t colour) {
    return EpOfPixels(w, h, [=](uint32_t x, uint32_t y) {
        // The divisors put d = 1 four pixels inside each edge; alpha is 255 below 0.9, falls
        // linearly to 0 up to 1.0 (d = 0.95 gives 127) and is 0 beyond, so the corners stay
        // see-through.
        const double dx = (double(x) - w / 2.0) / (w / 2.0 - 4);
        const double dy = (double(y) - h / 2.0) / (h / 2.0 - 4);
        const double d = std::sqrt(dx * dx + dy * dy);
        const uint32_t a = d < 0.9 ? 255u : d < 1.0 ? uint32_t((1.0 - d) * 2550) : 0u;
        // Every other band of 16 rows XORs 0x20 into each channel, so 0xE0A040 becomes 0xC08060
        // there.
        const uint32_t stripe = (y / 16) % 2 ? 0x202020u : 0;
        return (a << 24) | ((colour ^ stripe) & 0xFFFFFFu);
    });
}

constexpr uint32_t kLoadSprite = 0x04000004;
constexpr uint32_t kMoveSprite = 0x04001504;

}  // namespace

void AppendGraphicsSection(SampleScenario& s) {
    const uint32_t back = s.files.Add(kSampleBackground);
    const uint32_t left = s.files.Add(kSampleLeftSprite);
    const uint32_t right = s.files.Add(kSampleRightSprite);
    const uint32_t clicked = s.files.Add(kSampleRightSpriteClicked);
    // Each load's third operand matches the slot AddSampleSprites passes to AddObjectRel, and the
    // move is by an offset, as MoveObjectBy applies it.
    s.code.Emit(kLoadSprite, {Imm(kSampleBackgroundId), back, Imm(3)})
        .Emit(kLoadSprite, {Imm(kSampleLeftId), left, Imm(kSampleLeftSlot)})
        .Emit(kLoadSprite, {Imm(kSampleRightId), right, Imm(kSampleRightSlot)})
        .Emit(kMoveSprite, {Imm(kSampleLeftId), Imm(kSampleMoveX), Imm(kSampleMoveY)});
    // A click replaces the right sprite by another picture under the same id.
    s.routines.Label("gfx_after_click")
        .Emit(kLoadSprite, {Imm(kSampleRightId), clicked, Imm(kSampleRightSlot)})
        .Return();
    s.after_click.push_back("gfx_after_click");
}

void WriteSampleGraphics(const std::filesystem::path& program_folder) {
    const std::filesystem::path graph = program_folder / "graph";
    WriteBytes(graph / (std::string(kSampleBackground) + ".epa"),
               EpOfPixels(800, 600, [](uint32_t x, uint32_t y) {
                   // Red runs from 0 at the left to 255 at x = 799 and green likewise down the
                   // rows, so x = 400 gives 400 * 255 / 799 = 127; blue stays 0x60.
                   return 0xFF000000u | ((x * 255 / 799) << 16) | ((y * 255 / 599) << 8) | 0x60u;
               }));
    WriteBytes(graph / (std::string(kSampleLeftSprite) + ".epa"), Figure(200, 320, 0xE0A040));
    WriteBytes(graph / (std::string(kSampleRightSprite) + ".epa"), Figure(160, 280, 0x40A0E0));
    WriteBytes(graph / (std::string(kSampleRightSpriteClicked) + ".epa"),
               Figure(160, 280, 0xE04080));
}

// With after_click, the clicked picture is added under the right sprite's id, as the routine's
// reload does.
void AddSampleSprites(bool after_click) {
    engine::AddObjectRel(kSampleBackground, 3, kSampleBackgroundId, 0);
    engine::AddObjectRel(kSampleLeftSprite, kSampleLeftSlot, kSampleLeftId, 0);
    engine::AddObjectRel(kSampleRightSprite, kSampleRightSlot, kSampleRightId, 0);
    engine::MoveObjectBy(engine::FindGraphicObject(kSampleLeftId), float(kSampleMoveX),
                         float(kSampleMoveY), 0);
    if (after_click) {
        engine::AddObjectRel(kSampleRightSpriteClicked, kSampleRightSlot, kSampleRightId, 0);
        PlaceSampleTimelineEnd();
    }
}

std::vector<uint32_t> ComposeSampleFrame(const std::filesystem::path& program_folder,
                                         bool after_click, bool direct3d) {
    (void)program_folder;  // the engine's G:\ drive is mapped to it by the caller
    std::vector<uint32_t> frame;
    std::unique_ptr<D3DRendererHost> device;
    if (direct3d) {
        device = std::make_unique<D3DRendererHost>();
        engine::InstallDirect3DRenderer();
    }
    const uint32_t renderer = direct3d ? engine::RENDERER_D3D : engine::RENDERER_SOFT;
    // When graphics do not start, the frame comes back empty.
    if (engine::InitGraphics("sample", renderer) != 1) return frame;
    AddSampleSprites(after_click);
    engine::DrawFrame();
    frame.resize(size_t(engine::kScreenWidth) * engine::kScreenHeight);
    if (direct3d) {
        engine::Direct3D().ReadBackFrame(frame.data());
    } else {
        const uint32_t* pixels = engine::g_pWindowCanvas->pixels;
        std::copy_n(pixels, frame.size(), frame.data());
    }
    engine::ShutdownGraphics();
    // The back end is cleared after shutdown while the device host still lives; the host is
    // destroyed only on return.
    engine::SetDirect3DBackEnd(nullptr);
    return frame;
}

}  // namespace testsupport
