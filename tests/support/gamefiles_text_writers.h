// Writers for the engine's small text files: archive.ini, GAME.ini, Install.ini, graphic.def
// and BGM.ini. Line breaks are CR LF, as the game's own files have them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// "file = <name>" for each archive.
std::string ArchiveIniText(const std::vector<std::string>& archive_names);

// The title line, an empty line and a second line.
std::string GameIniText(const std::string& title, const std::string& second = "ver 1.00");

// "save=" followed by the folder, byte for byte.
std::string InstallIniText(const std::string& folder);

struct DefSection {
    std::string name;
    std::vector<std::string> lines;  // "keyword = value" lines as they stand
};

// graphic.def: "[name]" headers, each followed by its lines.
std::string GraphicDefText(const std::vector<DefSection>& sections);

struct BgmIniEntry {
    std::string name;
    std::string src;
    int lcount = 0;
    int start = 0;
    int loop = 0;
    int end = 0;
    bool is_ogg = false;
    std::string ogg_intro_src, ogg_loop_src, ogg_outro_src;
};

std::string BgmIniText(const std::vector<BgmIniEntry>& entries);

}  // namespace testsupport
