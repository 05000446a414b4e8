/*
 * Formats the engine's small text files as strings with CR LF line ends; each section writer ends
 * every section with an empty line.
 */
#include "support/gamefiles_text_writers.h"

namespace testsupport {

std::string ArchiveIniText(const std::vector<std::string>& archive_names) {
    std::string text;
    // An empty list gives an empty string.
    for (const std::string& name : archive_names) text += "file = " + name + "\r\n";
    return text;
}

std::string GameIniText(const std::string& title, const std::string& second) {
    return title + "\r\n\r\n" + second + "\r\n";
}

std::string InstallIniText(const std::string& folder) {
    // No line break follows the folder.
    return "save=" + folder;
}

std::string GraphicDefText(const std::vector<DefSection>& sections) {
    std::string text;
    for (const DefSection& section : sections) {
        text += "[" + section.name + "]\r\n";
        for (const std::string& line : section.lines) text += line + "\r\n";
        text += "\r\n";
    }
    return text;
}

std::string BgmIniText(const std::vector<BgmIniEntry>& entries) {
    std::string text;
    for (const BgmIniEntry& e : entries) {
        text += "[" + e.name + "]\r\n";
        // src and the three ogg sources are written only when they are not empty, while the four
        // numbers and is_ogg are always written; an entry holding only lcount 2 gives "lcount =
        // 2", "start = 0", "loop = 0", "end = 0" and "is_ogg = 0".
        if (!e.src.empty()) text += "src = " + e.src + "\r\n";
        text += "lcount = " + std::to_string(e.lcount) + "\r\n";
        text += "start = " + std::to_string(e.start) + "\r\n";
        text += "loop = " + std::to_string(e.loop) + "\r\n";
        text += "end = " + std::to_string(e.end) + "\r\n";
        text += std::string("is_ogg = ") + (e.is_ogg ? "1" : "0") + "\r\n";
        if (!e.ogg_intro_src.empty()) text += "ogg_intro_src = " + e.ogg_intro_src + "\r\n";
        if (!e.ogg_loop_src.empty()) text += "ogg_loop_src = " + e.ogg_loop_src + "\r\n";
        if (!e.ogg_outro_src.empty()) text += "ogg_outro_src = " + e.ogg_outro_src + "\r\n";
        text += "\r\n";
    }
    return text;
}

}  // namespace testsupport
