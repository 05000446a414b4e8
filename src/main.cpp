// The process entry: hands over to the start-up of the application frame.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/startup_wiring.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int code = engine::RunProgram(argc > 0 ? argv[0] : nullptr, args);
    // A game thread that did not end in time may still be running: end without destructors.
    if (engine::GameThreadLeftRunning()) std::_Exit(code);
    return code;
}
