// The services of the test and tool programs when none is installed: code that reaches the
// game thread's services without a test double of its own finds the other parts absent, as
// before they are started. Compiled into every program built on the test support (not into
// its library, from which nothing would pull it).
#include "support/quiet_game_services.h"

namespace {

const bool g_fallback_set = [] {
    // Never destroyed: a thread may still be in the services while the process ends.
    engine::SetFallbackGameServices(new testsupport::QuietGameServices);
    return true;
}();

}  // namespace
