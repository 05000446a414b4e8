// Names for many fixtures of one kind: a prefix, a number and a suffix ("r12.dat").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport {

// Built by appending to the prefix: g++ 12 at -O3 takes a literal put before a temporary
// string ("r" + std::to_string(i)) for an overlapping copy and warns.
std::string NumberedName(std::string_view prefix, int64_t number, std::string_view suffix = {});

}  // namespace testsupport
