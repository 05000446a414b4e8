// Writes the starting corpus of every fuzz target with the test writers, so that no opaque
// input is kept in the tree: <out>/<target>/<seed> for each target of fuzz/.
//
// Usage: make_fuzz_seeds <out folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/gamefiles_archive_writer.h"
#include "support/gamefiles_text_writers.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Seeds = std::vector<std::pair<std::string, Bytes>>;

Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Seeds ArchiveSeeds() {
    using testsupport::ArchiveFixtureMember;
    using testsupport::ArchiveFixtureOptions;
    using testsupport::TextMember;
    std::vector<ArchiveFixtureMember> members = {
        TextMember("GAME.ini", testsupport::GameIniText("Title")),
        TextMember("BG01.EPA", "image"),
        {"SE\\CLICK.WAV", Bytes(40, 0x80)},
    };
    ArchiveFixtureOptions short_names;
    short_names.version = '1';
    ArchiveFixtureOptions padded;
    padded.padding = Bytes(8, 0xEE);
    ArchiveFixtureOptions wrong_count;
    wrong_count.count = 7;
    return {
        {"three_members", testsupport::BuildArchive(members)},
        {"short_names", testsupport::BuildArchive(members, short_names)},
        {"padded", testsupport::BuildArchive(members, padded)},
        {"wrong_count", testsupport::BuildArchive(members, wrong_count)},
        {"empty", testsupport::BuildArchive({})},
    };
}

Seeds DefinitionSeeds() {
    using testsupport::DefSection;
    std::string graphic = testsupport::GraphicDefText({
        DefSection{"bg01",
                   {"type = 1", "src = BG01", "xpos = 10", "ypos = -4.5", "layer = 2",
                    "alpha = 255", "show = 1", "scale = 1.5, 2"}},
        DefSection{"chara",
                   {"src = CH01", "child = face, 3", "child = arm, 4", "blend = face, 1, 2, 3",
                    "filepos = 1, 2, 3, 4", "clip = 0, 0, 640, 480", "rgbcolor = 0xFF00FF"}},
        DefSection{"poly",
                   {"polygonmask = 3, 0, 0, 10, 0, 10, 10", "mapmode = 1", "raster = 1.0, 2.0, 3",
                    "functionpass = 1", "rem a comment"}},
        DefSection{"mesh",
                   {"vertex = 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1", "chain = 2", "xdegree = 90",
                    "thumb = TH01", "anime = AN01", "comb = 1"}},
    });
    std::string bgm = testsupport::BgmIniText({
        {"BGM01", "BGM01", 0, 0, 44100, 441000, false, "", "", ""},
        {"BGM02", "", 2, 100, 200, 300, true, "B02_IN", "B02_LP", "B02_OUT"},
    });
    return {
        {"graphic_def", FromText(graphic)},
        {"bgm_ini", FromText(bgm)},
        {"archive_ini", FromText(testsupport::ArchiveIniText({"archive.dat", "voice.dat"}))},
    };
}

Seeds StartupFileSeeds() {
    return {
        {"game_ini", FromText(testsupport::GameIniText("A Title", "ver 1.00"))},
        {"install_ini", FromText(testsupport::InstallIniText("C:\\Games\\Saves"))},
        {"install_ini_crlf", FromText(testsupport::InstallIniText("D:\\save\r\n"))},
    };
}

struct TargetSeeds {
    const char* target;
    std::function<Seeds()> make;
};

const std::vector<TargetSeeds>& AllTargets() {
    static const std::vector<TargetSeeds> targets = {
        {"archive_fuzz", ArchiveSeeds},
        {"definition_fuzz", DefinitionSeeds},
        {"startup_files_fuzz", StartupFileSeeds},
    };
    return targets;
}

bool WriteSeed(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const TargetSeeds& target : AllTargets()) {
        std::filesystem::path folder = root / target.target;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "cannot make %s\n", folder.c_str());
            return 1;
        }
        for (const auto& [name, bytes] : target.make()) {
            if (!WriteSeed(folder / name, bytes)) {
                std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
