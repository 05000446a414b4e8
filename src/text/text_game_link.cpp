#include "text/text_game_link.h"

namespace engine {

namespace {

TextGameLink& Link() {
    static TextGameLink link;
    return link;
}

}  // namespace

void SetTextGameLink(const TextGameLink& link) {
    Link() = link;
}

uint32_t LinkedTextSpeed() {
    return Link().text_speed ? Link().text_speed() : 50;
}

bool LinkedGameVariable(uint32_t index, int32_t* value) {
    return Link().game_variable ? Link().game_variable(index, value) : false;
}

}  // namespace engine
