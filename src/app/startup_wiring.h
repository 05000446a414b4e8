// The program as players run it: start-up with the real pieces of every step.
#pragma once

#include <string>
#include <vector>

namespace engine {

// argv0 as the program was invoked; args the arguments after it.
int RunProgram(const char* argv0, const std::vector<std::string>& args);

}  // namespace engine
