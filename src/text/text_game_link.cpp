/*
 * Keeps one installed game link and answers variable reads through it; every read is refused until
 * a link is set.
 */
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

bool LinkedGameVariable(uint32_t index, int32_t* value) {
    // With no link installed, value is left untouched.
    return Link().game_variable ? Link().game_variable(index, value) : false;
}

}  // namespace engine
