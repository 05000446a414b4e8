// The graphic choice set: up to 50 graphics that someone else owns (the backlog view's voice
// icons) made choosable. The mouse hovers and clicks them, the arrow keys move a focus, Enter
// or Space chooses the focused one; each gives the id it was added with. A focused entry may
// recolour a text box or a backlog line. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "graphics/graphic_object.h"

namespace engine {

constexpr uint32_t kGraphicChoiceSlots = 50;

// What a focused entry recolours.
enum ChoiceEffect : uint32_t {
    kEffectNone = 0,
    kEffectTextBox = 1,   // a TextBox: its four colours
    kEffectTextLine = 2,  // a backlog text line: a colour and a parameter
};

struct GraphicChoiceEntry {
    uint32_t id = 0;
    GraphicObject* graphic = nullptr;  // not owned
    int32_t state = 5;
    uint32_t effect = kEffectNone;
    void* target = nullptr;
    uint32_t normal_value = 0, hover_value = 0;
    uint32_t normal_parameter = 0, hover_parameter = 0;
};

class CGraphicBrunch {
public:
    CGraphicBrunch();
    ~CGraphicBrunch();
    CGraphicBrunch(const CGraphicBrunch&) = delete;
    CGraphicBrunch& operator=(const CGraphicBrunch&) = delete;

    // An index of 50 or more takes the first empty slot; the index used, or -1.
    int32_t AddEntry(uint32_t index, GraphicObject* graphic, uint32_t id);
    uint32_t RemoveEntry(uint32_t index);
    uint32_t RemoveEntryByGraphic(const GraphicObject* graphic);
    uint32_t RemoveAllEntries();
    void SetEntryEffect(uint32_t index, uint32_t type, void* target, uint32_t normal_value,
                        uint32_t hover_value, uint32_t normal_parameter, uint32_t hover_parameter);
    int32_t SetEntryState(uint32_t index, int32_t state, uint32_t animate);
    CGraphicBrunch* Activate(uint32_t ignored);
    void Deactivate();
    void ChangeFocus(uint32_t old_index, uint32_t new_index);

    // Points are window-message lParams in the 800 x 600 space; the id, or 0xFFFFFFFF.
    uint32_t OnMouseMove(uint32_t point, uint32_t ignored);
    uint32_t HitTest(uint32_t point, uint32_t ignored) const;
    uint32_t OnClick(uint32_t point, uint32_t* pressed);
    uint32_t OnKey(uint32_t key, uint32_t* pressed);

    uint32_t Focus() const { return focus_; }
    uint32_t IsActive() const { return active_; }
    const GraphicChoiceEntry* Entry(uint32_t index) const;

private:
    bool IsHit(uint32_t index, uint32_t point) const;
    uint32_t LastHit(uint32_t point) const;
    void ApplyEffect(const GraphicChoiceEntry& entry, bool hover) const;
    void RecordPress(int32_t slot, uint32_t* pressed);

    std::array<std::unique_ptr<GraphicChoiceEntry>, kGraphicChoiceSlots> entries_;
    uint32_t focus_ = 0xFFFFFFFFu;
    uint32_t press_slot_ = 0xFFFFFFFFu;
    uint32_t active_ = 0;
};

}  // namespace engine
