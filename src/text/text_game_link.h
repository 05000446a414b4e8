// What the text boxes read of the game flow: the player's text speed and the game variables
// the message markup prints. The game flow sits above the text engine and installs the link
// when it starts; without one the text speed is 50 and no variable can be read.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

struct TextGameLink {
    std::function<uint32_t()> text_speed;  // 0..100
    // False when the index is not one of the game variables (bank 1).
    std::function<bool(uint32_t index, int32_t* value)> game_variable;
};

void SetTextGameLink(const TextGameLink& link);
uint32_t LinkedTextSpeed();
bool LinkedGameVariable(uint32_t index, int32_t* value);

}  // namespace engine
