// Graphics with the software renderer and the animation hooks installed, a hand-driven clock
// and recorders for the calls ANM programs make into the controls and the sound thread. Each
// animated object is a graphic definition with an image and an ANM file made by the ANM writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/graphic_object.h"
#include "platform/os/fake_clock.h"
#include "support/anm_writer.h"
#include "support/graphics_scene.h"

namespace testsupport {

class AnimeScene : public SoftGraphics {
public:
    // The clock starts just below its wrap, so that every elapsed time crosses it.
    static constexpr uint32_t kClockStart = 0xFFFFF000u;

    AnimeScene();
    ~AnimeScene();

    // Before Start: a definition `name` of a w x h image of one colour that runs the ANM file.
    void Define(const std::string& name, const AnmFile& anm, uint32_t w = 16, uint32_t h = 16,
                uint32_t colour = 0xFF808080u, const std::vector<std::string>& extra_lines = {});
    // A definition without an ANM file.
    void DefinePlain(const std::string& name, uint32_t w = 16, uint32_t h = 16,
                     uint32_t colour = 0xFF808080u);
    // Starts graphics with the definitions made so far and installs the animation hooks.
    bool Start();

    // Makes and registers an object of a definition (priority 10); null when it fails.
    engine::GraphicObject* Add(const std::string& name, uint32_t id = 0);

    // Moves the clock on by ms and runs one frame of the animations.
    void Frame(uint32_t ms = 33);
    // Runs frames of ms until the clock has moved on by total ms.
    void Frames(uint32_t count, uint32_t ms = 33);

    platform::FakeClock& Clock() { return *clock_; }

    // What the programs called, one line each ("load_se SE01", "play_lv V 2 4000", ...).
    std::vector<std::string> calls;

private:
    platform::ScopedFakeClock clock_{kClockStart};
    std::vector<DefSection> definitions_;
};

// The slot index of the first slot that names the object, or -1.
int SlotOf(const engine::GraphicObject* object, int from = 0);

// An object's position, one coordinate at a time.
float ObjectX(engine::GraphicObject* object);
float ObjectY(engine::GraphicObject* object);

}  // namespace testsupport
