#include "graphics/still_frame.h"

#include <algorithm>
#include <functional>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "graphics/d3d_draw.h"
#include "graphics/d3d_renderer.h"
#include "graphics/graphics_hooks.h"
#include "graphics/image_textures.h"
#include "graphics/object_list.h"

namespace engine {
namespace {

// The frame DrawFrame drew last: the target's drawing that holds it (0: none) and its record.
struct DrawnFrame {
    uint32_t version = 0;
    FrameRecord record;
};
DrawnFrame g_drawn;
FrameRecord g_now;  // the record made before a frame, kept to reuse its memory

// Markers between the parts of the record, so that differently shaped trees never record alike.
constexpr uint32_t kTreeBegin = 0x7472EEB0u;
constexpr uint32_t kTreeEnd = 0x7472EEE0u;
constexpr uint32_t kLayersBegin = 0x1A7E7500u;

// The rows of the per-tile or per-quad arrays an object's drawing reads: a vertex list keeps
// two floats per vertex, four vertices to a row.
size_t UsedRows(const GraphicObject* object) {
    const int64_t count = std::max(object->count, 0);
    const int64_t rows = object->draw_kind == kDrawVertexList ? (count + 3) / 4 : count;
    return size_t(std::min<int64_t>(rows, kObjectQuads));
}

void RecordObjectFields(FrameRecord* r, const GraphicObject* o) {
    r->Add(o->blend);
    r->Add(o->chain);
    r->Add(o->dirty);  // a geometry rebuild still to come
    r->Add(o->priority);
    r->Add(o->width);
    r->Add(o->height);
    r->Add(o->image);
    r->Add(o->pitch);
    r->Add(o->draw_kind);
    r->Add(o->count);
    r->Add(o->tile_edge);
    r->Add(o->primitive);
    r->Add(o->inherit);
}

void RecordState(FrameRecord* r, const GraphicObject* o) {
    const GraphicObjectState& s = o->live;
    r->Add(s.flags);
    r->Add(s.visible);
    r->Add(s.show_bits);
    for (float v : {s.x, s.y, s.centre_x, s.centre_y, s.rotation_x, s.rotation_y, s.rotation_z,
                    s.zoom_x, s.zoom_y, s.offset_x, s.offset_y}) {
        r->Add(v);
    }
    for (int32_t v : {s.alpha,
                      s.red,
                      s.green,
                      s.blue,
                      s.source_x,
                      s.source_y,
                      s.source_rect.left,
                      s.source_rect.top,
                      s.source_rect.right,
                      s.source_rect.bottom,
                      s.visible_left,
                      s.visible_top,
                      s.visible_right,
                      s.visible_bottom,
                      s.dest_x,
                      s.dest_y,
                      s.scaled_x,
                      s.scaled_y,
                      s.scaled_width,
                      s.scaled_height}) {
        r->Add(v);
    }
    r->Add(s.packed_colour);
    r->Add(s.scaled_pixels);
    r->Add(s.quake_on);
    r->Add(s.quake_phase);
    r->Add(s.quake_amplitude_x);
    r->Add(s.quake_amplitude_y);
    r->Add(s.quake_period);
    const size_t rows = UsedRows(o);
    r->AddArray(&s.quads[0][0], rows * 8);
    r->AddArray(&s.tex_coords[0][0], rows * 8);
    r->AddArray(&s.transformed_quads[0][0], rows * 8);
    r->AddArray(&s.tile_shown[0][0], rows * 4);
}

// An object tree as it is drawn: nothing of a tree whose state is not drawn, children drawn
// before their parent first.
void RecordTree(FrameRecord* r, const GraphicObject* o, bool* quaking) {
    if (!o || !IsStateDrawn(o->live)) return;
    r->Add(kTreeBegin);
    // The quake wobbles image tiles that are not repeated across the screen.
    if (o->live.quake_on && o->draw_kind == kDrawImageTiles && o->chain == 0) *quaking = true;
    for (bool before : {true, false}) {
        if (!before) {
            RecordObjectFields(r, o);
            RecordState(r, o);
        }
        for (uint32_t i = 0; i < o->child_count; ++i) {
            const GraphicObject* child = o->children[i];
            if (child && ((child->inherit & kInheritDrawBefore) != 0) == before) {
                RecordTree(r, child, quaking);
            }
        }
    }
    r->Add(kTreeEnd);
}

// What the frame draws besides the objects: the settings its drawing reads, the images'
// contents, and what the layers' passes draw from.
void RecordSurroundings(FrameRecord* r, bool direct3d) {
    r->Add(kLayersBegin);
    r->Add(g_dwRenderer);
    r->Add(ImageEditCount());
    r->Add(g_dwGraphicsOptions);
    if (direct3d) {
        r->Add(g_dwClearColor);
        r->Add(g_dwSystemFlags.load() & kSystemFlagFullScreen);
        r->Add(g_dwDisplayOption.load());
        r->Add(g_fOffsetX);
        r->Add(g_fOffsetY);
    }
    CallHook(Hooks().record_glyphs, r);
}

// A layer's part is moving when it says so, and when it updates or draws in the frame without
// saying.
bool LayerMoving(bool has_frame_hooks, const std::function<bool()>& moving) {
    return has_frame_hooks && (!moving || moving());
}

bool AnyLayerMoving() {
    const GraphicsHooks& h = Hooks();
    const bool text = h.update_text_reveal || h.draw_glyphs_soft || h.draw_glyphs_d3d;
    return LayerMoving(text, h.text_moving) || (text && !h.record_glyphs) ||
           LayerMoving(bool(h.update_animations), h.animations_moving) ||
           LayerMoving(h.update_weather || h.draw_weather, h.weather_moving) ||
           AskHook(h.particles_moving, false);
}

}  // namespace

void RecordFrame(FrameRecord* record, bool direct3d, bool* moving) {
    record->words.clear();
    bool quaking = false;
    for (uint32_t i = 0; i < g_nObjects; ++i) RecordTree(record, g_apObjects[i], &quaking);
    RecordSurroundings(record, direct3d);
    // The quake's phase runs on in every frame of the Direct3D renderer.
    *moving = direct3d && quaking;
}

bool StillFrameHolds(uint32_t target_version, bool direct3d) {
    if (target_version == 0 || target_version != g_drawn.version || AnyLayerMoving()) return false;
    bool moving = false;
    RecordFrame(&g_now, direct3d, &moving);
    return !moving && g_now.words == g_drawn.record.words;
}

void RememberDrawnFrame(uint32_t target_version, bool direct3d) {
    bool moving = false;
    RecordFrame(&g_drawn.record, direct3d, &moving);
    g_drawn.version = target_version;
}

void ForgetStillFrame() {
    g_drawn.version = 0;
    g_drawn.record.words.clear();
}

}  // namespace engine
