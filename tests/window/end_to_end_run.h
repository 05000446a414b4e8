// Runs one of the end-to-end scripts of this folder on the built engine, with the shim that
// keeps run-time loaded libraries to the end so that the leak check sees what they hold.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

inline std::filesystem::path EngineExecutable() {
    // The tests live in <build>/tests, the engine in <build>.
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "movra";
}

inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The script's exit status (77: no X server or X tools here), or -1 when it did not exit.
inline int RunEndToEndScript(const char* script, const std::vector<std::string>& arguments,
                             const std::string& environment = "") {
    const std::filesystem::path path = std::filesystem::path(TESTS_SOURCE_DIR) / "window" / script;
    std::string command = "KEEP_LIBRARIES_LOADED=" + ShellQuoted(KEEP_LIBRARIES_LOADED) +
                          " E2E_X_LOOK=" + ShellQuoted(X_LOOK) +
                          " E2E_X_CLOSE=" + ShellQuoted(X_CLOSE) +
                          " E2E_RGB_NEAR=" + ShellQuoted(RGB_NEAR) + " " + environment + " bash " +
                          ShellQuoted(path.string());
    for (const std::string& argument : arguments) {
        command += ' ';
        command += ShellQuoted(argument);
    }
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
