// What the message markup reads of the game flow: the game variables it prints. The game flow
// sits above the text engine and installs the link when it starts the engine; without one no
// variable can be read.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

struct TextGameLink {
    // False when the index is not one of the game variables (bank 1).
    std::function<bool(uint32_t index, int32_t* value)> game_variable;
};

void SetTextGameLink(const TextGameLink& link);
bool LinkedGameVariable(uint32_t index, int32_t* value);

}  // namespace engine
