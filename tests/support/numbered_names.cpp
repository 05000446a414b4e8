/*
 * Appends the decimal number and suffix to the prefix: ("img", -3) gives "img-3".
 */
#include "support/numbered_names.h"

namespace testsupport {

std::string NumberedName(std::string_view prefix, int64_t number, std::string_view suffix) {
    std::string name(prefix);
    name += std::to_string(number);
    name += suffix;
    return name;
}

}  // namespace testsupport
